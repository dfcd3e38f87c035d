#pragma once
// The running program, windowed or headless: the registry of types, the
// services, the world, the scenes and the console, wired together.
#include <iosfwd>
#include <memory>
#include <string>

#include "app/assembly.h"
#include "app/options.h"
#include "platform/console/console.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace app {

// Every component type of the engine and the game, registered once per process.
const eng::Registry& GameRegistry();

class Game {
 public:
  Game(Options opts, std::ostream& out, std::ostream& err);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Opens the store, reads the scene list and settings and loads the first
  // scene. False with a one-line message; then initFailureStatus() is the exit
  // status: 2 for a bad flag value (--scene, --exec), 1 for broken data.
  bool Init(std::string& err);
  int initFailureStatus() const { return initFailure_; }
  // Runs the --exec script, or the game until it quits. Returns the exit status.
  int Run();

  eng::World& world() { return a_.world(); }
  eng::Console& console() { return a_.console(); }
  eng::PrefStore& prefs() { return a_.prefs(); }
  eng::DebugLog& log() { return a_.log; }
  const Options& options() const { return opts_; }

 private:
  int RunScript(const std::function<int(std::istream&, const std::string&, std::ostream&, std::ostream&)>& run);
  int RunHeadlessLoop();
  // The first line of this run in the save folder's log.
  std::string RunHeader(const std::string& saveDir) const;

  Options opts_;
  int initFailure_ = 1;
  std::unique_ptr<eng::System> carlessHint_;
  std::ostream& out_;
  std::ostream& err_;
  Assembly a_;
};

// The folder of the shipped data: $PARKING_DATA, else the one built in.
std::string DataDir();
// Reads `dataDir`/settings.json, an object of texts; false with "data/settings.json:LINE: what".
bool LoadSettings(const std::string& dataDir, eng::MapSettings& s, std::string& err);

}  // namespace app
