/*
 * Exit status 2 means a bad command line; otherwise a failed Init supplies its own status, and Run
 * supplies the rest.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/parts.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::Options opts;
  std::string err;
  if (!app::ParseOptions(args, opts, err)) {
    std::cerr << "parking: " << err << "\n";
    return 2;
  }
  // Help and version are answered before a Game exists; with both flags given, only the help is
  // printed.
  if (opts.help) {
    std::cout << app::Usage() << "\n";
    return 0;
  }
  if (opts.version) {
    std::cout << "parking " << app::kVersion << "\n";
    return 0;
  }
  app::Game game(opts, std::cout, std::cerr);
  if (!game.Init(err)) {
    std::cerr << "parking: " << err << "\n";
    // Started from a desktop entry nobody sees standard error.
    if (!opts.headless) app::ShowStartupError("parking: " + err);
    return game.initFailureStatus();
  }
  return game.Run();
}
