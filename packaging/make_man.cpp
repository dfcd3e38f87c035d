// Writes the manual page from the command line's own flag table:
//   make_man FILE
#include <fstream>
#include <iostream>

#include "app/options.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_man FILE\n";
    return 2;
  }
  std::ofstream out(argv[1]);
  out << app::ManPage();
  if (!out.flush()) {
    std::cerr << "make_man: cannot write '" << argv[1] << "'\n";
    return 1;
  }
  return 0;
}
