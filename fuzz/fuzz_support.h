#pragma once
// What the fuzz targets share: a scratch folder, the shipped settings and
// scenes, and a world with the game's registry and engine parts on in-memory
// services, as the tests' harness builds it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/assembly.h"
#include "app/game.h"
#include "platform/console/console.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace fuzz {

// The shipped data folder.
std::string ShippedData();
// A folder of this process's own under the temporary folder, removed at exit.
const std::string& Scratch();
void WriteFile(const std::string& path, std::string_view text);
// data/settings.json as shipped (read once).
const eng::MapSettings& ShippedSettings();
// The shipped scene files, opened once in place (they keep parsed data and are not copied).
eng::SceneFiles& ShippedScenes();

// Aborts with the message: an input the fuzzer should keep.
[[noreturn]] void Fail(const std::string& what);
// A loader's message names where the problem is: one line, "<prefix>LINE: what".
void CheckMessage(const std::string& msg, std::string_view prefix);

// The game's assembly on in-memory doubles, headless, on `scenes` when given.
class GameWorld {
 public:
  GameWorld(const eng::MapSettings& settings, eng::SceneSource* scenes);
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;
  eng::World& world() { return a_.world(); }
  eng::Console& console() { return a_.console(); }

 private:
  app::Assembly a_;
};

}  // namespace fuzz
