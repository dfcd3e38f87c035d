// The console's line parser: each input is a script, run line by line on a
// fresh world with the game's registry, the engine's parts and the shipped
// scenes, as `--exec` runs one. Every line either holds or fails with a
// one-line reason. Lines that would run more than a few frames (`step`,
// `wait`, `wait-real`, a short `dt`, `bot`) are left out: frames are not what
// this target is about, and a long wait would only make it slow.
#include <cmath>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/engine/registry.h"

namespace {

constexpr int kMaxLines = 48;

// At most a few frames, wherever the command sits in the line (`expect step 9 == ...`).
bool Short(std::string_view line) {
  auto w = eng::SplitWords(eng::StripComment(line));
  for (size_t i = 0; i < w.size(); ++i) {
    const std::string& c = w[i];
    std::string next = i + 1 < w.size() ? w[i + 1] : "";
    if (c == "bot") return false;
    if (c == "timescale") {  // a slow scale stretches every later wait
      float s;
      if (eng::ParseFloat(next, s) && !(s >= 0.5f)) return false;
    }
    if (c == "step" && !next.empty()) {
      int32_t n;
      if (eng::ParseInt(next, n) && n > 30) return false;
    }
    if (c == "wait" || c == "wait-real") {
      float s;
      if (eng::ParseFloat(next, s) && !(std::fabs(s) <= 0.5f)) return false;
    }
    if (c == "dt") {
      float s;
      if (eng::ParseFloat(next, s) && !(s >= 0.01f)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view script(reinterpret_cast<const char*>(data), size);
  fuzz::GameWorld g(fuzz::ShippedSettings(), &fuzz::ShippedScenes());
  int lines = 0;
  while (!script.empty() && lines++ < kMaxLines && !g.console().quitRequested()) {
    size_t nl = script.find('\n');
    std::string_view line = script.substr(0, nl);
    script = nl == std::string_view::npos ? std::string_view{} : script.substr(nl + 1);
    if (!Short(line)) continue;
    std::string out, err;
    if (!g.console().Run(line, out, err)) {
      if (err.empty()) fuzz::Fail("a failing line without a reason: " + std::string(line));
      if (err.find('\n') != std::string::npos) fuzz::Fail("a reason of more than one line: " + err);
    } else if (!err.empty()) {
      fuzz::Fail("a line that held with a reason: " + std::string(line) + ": " + err);
    }
  }
  return 0;
}
