#pragma once
// The command line:
//   parking [--data-dir DIR] [--windowed|--fullscreen] [--size WxH] [--mute]
//           [--scene N|NAME] [--headless] [--exec FILE] [--seed N]
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  std::optional<std::string> dataDir;  // save data; default the per-user folder
  bool fullscreen = false;
  int width = 1280, height = 720;
  bool mute = false;
  std::string scene = "0";
  bool headless = false;
  std::optional<std::string> exec;  // console script, "-" for standard input
  uint64_t seed = 0;
  bool seedGiven = false;
  bool help = false;  // --help: print kUsage and exit 0
};

inline constexpr const char* kUsage =
    "usage: parking [--data-dir DIR] [--windowed|--fullscreen] [--size WxH] [--mute]\n"
    "               [--scene N|NAME] [--headless] [--exec FILE] [--seed N]";

// False with a one-line message (the caller exits 2).
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& err);

}  // namespace app
