#pragma once
// Shared test fixtures: a temporary folder, a world on the shipped data with
// in-memory services, and a way to run the real binary on a console script.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/parts.h"
#include "platform/console/console.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) const;

 private:
  std::string path_;
};

// A world on data/ with in-memory doubles; process-wide fields are reset.
class WorldHarness {
 public:
  WorldHarness();
  ~WorldHarness();
  eng::World& world() { return *world_; }
  eng::Console& console() { return *console_; }
  eng::MemoryPrefs prefs;
  eng::DebugLog log;
  eng::SeededRandom random{1};
  eng::RecordingUrlOpener url;
  eng::FixedReachability reach{true};
  eng::FlagQuitter quit;
  eng::MapSettings settings;
  eng::SceneFiles scenes;
  // Runs console lines; fails the test on the first line that does not hold.
  std::string Run(const std::string& lines);
  bool TryRun(const std::string& line, std::string& out, std::string& err);

 private:
  std::unique_ptr<eng::World> world_;
  std::unique_ptr<eng::Console> console_;
  std::vector<std::unique_ptr<app::Part>> parts_;
  app::Options options_;
};

struct ProcessResult {
  int status = -1;
  std::string out, err;
};
// Runs the built `parking` binary with `args`, feeding `stdinText`.
ProcessResult RunParking(const std::vector<std::string>& args, const std::string& stdinText = "");
// The same with a console script given on standard input (`--exec -`).
ProcessResult RunScript(const std::string& script, const std::string& dataDir,
                        const std::vector<std::string>& extra = {});

}  // namespace testing_support
