#include "app/parts.h"

namespace app {

// The ads SDK layer with its local ad network and the console's `ads`.
std::unique_ptr<Part> InstallAds(PartContext&) { return nullptr; }

}  // namespace app
