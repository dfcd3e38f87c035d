#include "app/options.h"

#include <charconv>

namespace app {

namespace {
bool ParseU64(const std::string& s, uint64_t& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& err) {
  bool windowed = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        err = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--data-dir") {
      if (!value(v)) return false;
      o.dataDir = v;
    } else if (a == "--windowed") {
      windowed = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--size") {
      if (!value(v)) return false;
      auto x = v.find('x');
      uint64_t w = 0, h = 0;
      if (x == std::string::npos || !ParseU64(v.substr(0, x), w) || !ParseU64(v.substr(x + 1), h) || w < 160 ||
          h < 120 || w > 16384 || h > 16384) {
        err = "--size takes WxH between 160x120 and 16384x16384, not '" + v + "'";
        return false;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else if (a == "--mute") {
      o.mute = true;
    } else if (a == "--scene") {
      if (!value(v)) return false;
      o.scene = v;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--exec") {
      if (!value(v)) return false;
      o.exec = v;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      if (!ParseU64(v, o.seed)) {
        err = "--seed takes a whole number, not '" + v + "'";
        return false;
      }
      o.seedGiven = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a.rfind("-", 0) == 0) {
      err = "unknown flag '" + a + "' (see --help)";
      return false;
    } else {
      err = "unexpected argument '" + a + "' (see --help)";
      return false;
    }
  }
  if (windowed && o.fullscreen) {
    err = "--windowed and --fullscreen exclude each other";
    return false;
  }
  return true;
}

}  // namespace app
