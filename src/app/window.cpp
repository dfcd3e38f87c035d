#include <iostream>

#include "app/parts.h"

namespace app {

int RunWindow(PartContext&) {
  std::cerr << "parking: no window in this build; run with --headless\n";
  return 2;
}

}  // namespace app
