#pragma once
// The command line (see kFlags in options.cpp for one line a flag):
//   parking [--data-dir DIR] [--windowed|--fullscreen] [--size WxH] [--mute]
//           [--scene N|NAME] [--headless] [--exec FILE] [--seed N] [--gles]
//           [--help] [--version]
// `--flag value` and `--flag=value` are the same.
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
  bool gles = false;     // draw through OpenGL ES 3.0, as a phone does
  bool help = false;     // --help: print Usage() and exit 0
  bool version = false;  // --version: print kVersion and exit 0
};

inline constexpr const char* kVersion = PARKING_VERSION;

// The synopsis and one line for every flag.
std::string Usage();

// The same flags as a manual page, section 6 (installed as parking.6).
std::string ManPage();

// False with a one-line message (the caller exits 2).
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& err);

}  // namespace app
