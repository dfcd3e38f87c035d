#pragma once
// What the fuzz targets share: a scratch folder, the shipped settings, and a
// world with the game's registry and engine parts on in-memory services, as
// the tests' harness builds it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/game.h"
#include "app/parts.h"
#include "platform/console/console.h"
#include "platform/engine/world.h"

namespace fuzz {

// The shipped data folder.
std::string ShippedData();
// A folder of this process's own under the temporary folder, removed at exit.
const std::string& Scratch();
void WriteFile(const std::string& path, std::string_view text);
// data/settings.json as shipped (read once).
const eng::MapSettings& ShippedSettings();

// Aborts with the message: an input the fuzzer should keep.
[[noreturn]] void Fail(const std::string& what);
// A loader's message names where the problem is: one line, "<prefix>LINE: what".
void CheckMessage(const std::string& msg, std::string_view prefix);

class GameWorld {
 public:
  GameWorld(const eng::Settings& settings, eng::SceneSource* scenes);
  ~GameWorld();
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;
  eng::World& world() { return *world_; }
  eng::Console& console() { return *console_; }

  eng::MemoryPrefs prefs;
  eng::DebugLog log;
  eng::SeededRandom random{1};
  eng::RecordingUrlOpener url;
  eng::FixedReachability reach{true};
  eng::FlagQuitter quit;

 private:
  app::Options options_;
  std::unique_ptr<eng::World> world_;
  std::unique_ptr<eng::Console> console_;
  std::vector<std::unique_ptr<app::Part>> parts_;
};

}  // namespace fuzz
