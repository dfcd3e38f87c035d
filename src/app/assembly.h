#pragma once
// One run's wiring, built once for the game, the tests and the fuzzers: the
// services, the world on them, its console and the engine parts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/parts.h"
#include "platform/console/console.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace app {

// In-memory stand-ins for the services that reach outside the process, kept
// typed so tests can look into them.
struct TestDoubles {
  eng::MemoryPrefs prefs;
  eng::SeededRandom random{1};
  eng::RecordingUrlOpener url;
  eng::FixedReachability reach{true};
};

class Assembly {
 public:
  struct Setup {
    const eng::Registry& registry;
    Options options;     // what the engine parts see
    bool scenes = true;  // the world loads scenes through `scenes` (opened by the caller)
    bool parts = true;   // install the engine parts (physics, ads, the autopilot)
  };

  Assembly();
  ~Assembly();
  Assembly(const Assembly&) = delete;
  Assembly& operator=(const Assembly&) = delete;

  // Before Build, one of these: the player's services around `prefs`, or the doubles.
  void UseRealServices(std::unique_ptr<eng::PrefStore> prefs, uint64_t seed);
  TestDoubles& UseDoubles();
  // The world on those services, its console and the engine parts, in that order.
  void Build(const Setup& setup);

  eng::World& world() { return *world_; }
  eng::Console& console() { return *console_; }
  eng::PrefStore& prefs() { return *prefs_; }
  PartContext context() { return PartContext{*world_, *console_, log, settings, options_}; }

  // Filled before Build; the world reads them for the whole run.
  eng::DebugLog log;
  eng::FlagQuitter quit;
  eng::MapSettings settings;
  eng::SceneFiles scenes;

 private:
  Options options_;
  std::unique_ptr<TestDoubles> doubles_;
  eng::PrefStore* prefs_ = nullptr;
  std::unique_ptr<eng::PrefStore> realPrefs_;
  std::unique_ptr<eng::Random> realRandom_;
  std::unique_ptr<eng::UrlOpener> realUrl_;
  std::unique_ptr<eng::Reachability> realReach_;
  eng::Services services_;
  // Torn down from the bottom up: the world first (its components still reach
  // the parts' systems and the console's commands), then the parts, then the console.
  std::unique_ptr<eng::Console> console_;
  std::vector<std::unique_ptr<Part>> parts_;
  std::unique_ptr<eng::World> world_;
};

}  // namespace app
