#include <iostream>
#include <string>
#include <vector>

#include "app/game.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::Options opts;
  std::string err;
  if (!app::ParseOptions(args, opts, err)) {
    std::cerr << "parking: " << err << "\n";
    return 2;
  }
  if (opts.help) {
    std::cout << app::kUsage << "\n";
    return 0;
  }
  app::Game game(opts, std::cout, std::cerr);
  if (!game.Init(err)) {
    std::cerr << "parking: " << err << "\n";
    return game.initFailureStatus();
  }
  return game.Run();
}
