// data/settings.json: the loader refuses what is not an object of texts with
// "data/settings.json:LINE: what"; what it accepts starts the game's first
// scene, whose ad manager and local ad network read the ad units, latencies
// and failure plans from it, and runs four seconds of it.
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::Scratch();
  fuzz::WriteFile(dir + "/settings.json", std::string_view(reinterpret_cast<const char*>(data), size));
  eng::MapSettings settings;
  std::string err;
  if (!app::LoadSettings(dir, settings, err)) {
    fuzz::CheckMessage(err, "data/settings.json:");
    return 0;
  }
  fuzz::GameWorld g(settings, &fuzz::ShippedScenes());
  if (!g.world().LoadSceneNow(0, err)) fuzz::Fail("scene 0 with these settings: " + err);
  for (int i = 0; i < 16; ++i) g.world().Frame(0.25f);
  return 0;
}
