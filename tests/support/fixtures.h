#pragma once
// Shared test fixtures: a temporary folder, a world on the shipped data with
// in-memory services, and a way to run the real binary on a console script.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/assembly.h"
#include "app/game.h"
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

// A data folder of the test's own: scenes/build.json names scene i of `names`
// and keeps it in scenes/<i>.json, which Scene() writes.
class SceneData : public TempDir {
 public:
  explicit SceneData(const std::vector<std::string>& names);
  void Scene(int index, const std::string& json) const;
};

// What every harness sets up, through the game's own assembly: in-memory
// doubles as the services, a world on `registry`, a console on it and, with
// `parts`, the game's engine parts. The registry's process-wide fields are
// reset on the way in and out.
class HarnessBase {
 public:
  struct Setup {
    const eng::Registry& registry;
    std::string dataDir;   // holds scenes/build.json; empty: no scenes
    bool parts = true;     // install the engine parts (physics, ads, ...)
    bool headless = true;  // the options the parts see
  };

  eng::World& world() { return assembly_->world(); }
  eng::Console& console() { return assembly_->console(); }

 private:
  std::unique_ptr<app::Assembly> assembly_ = std::make_unique<app::Assembly>();
  app::TestDoubles& doubles_;

 public:
  eng::MemoryPrefs& prefs;
  eng::DebugLog& log;
  eng::SeededRandom& random;
  eng::RecordingUrlOpener& url;
  eng::FixedReachability& reach;
  eng::FlagQuitter& quit;
  eng::MapSettings& settings;
  eng::SceneFiles& scenes;
  // Runs console lines; fails the test on the first line that does not hold.
  std::string Run(const std::string& lines) { return RunLines(lines, true); }
  // One line: true when it held, with what it printed or why it failed.
  bool TryRun(const std::string& line, std::string& out, std::string& err);
  void Frames(int n, float dt = 1.0f / 60.0f);

 protected:
  explicit HarnessBase(const Setup& setup);
  ~HarnessBase();
  // As Run; `numbered` puts the line's number in the failure.
  std::string RunLines(const std::string& lines, bool numbered);

 private:
  const eng::Registry& registry_;
};

// A world on data/ with in-memory doubles; process-wide fields are reset.
class WorldHarness : public HarnessBase {
 public:
  WorldHarness();
};

// A world on the test types (support/test_types.h) and a data folder of the
// test's own, with in-memory doubles; process-wide fields are reset.
class MiniWorld : public HarnessBase {
 public:
  // `dataDir` holds scenes/build.json; empty: no scenes.
  explicit MiniWorld(const std::string& dataDir = "");
};

// A child process running this test program's `--child NAME ARGS...` entry
// (see ChildEntry), its standard output readable through a pipe.
class Child {
 public:
  Child(const std::string& name, const std::vector<std::string>& args);
  ~Child();  // kills it if it still runs
  int pid() const { return pid_; }
  // Reads what is there (waiting up to `timeoutMs` for something); false at end of output.
  bool ReadSome(std::string& into, int timeoutMs);
  void Kill();  // SIGKILL, then waits for it
  int Wait();   // exit status, or 128 + signal
  std::string ReadRest();

 private:
  int pid_ = -1;
  int fd_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

// Registers a child entry point: `name` runs `fn(args)` in a child of this
// test program and exits with what it returns. Use at namespace scope:
//   static testing_support::ChildEntry writer("store-writer", [](auto& args) { ...; return 0; });
struct ChildEntry {
  using Fn = int (*)(const std::vector<std::string>& args);
  ChildEntry(const char* name, Fn fn);
};
// Runs the entry named by argv when it is `--child NAME ...`; returns -1 otherwise.
int RunChildEntry(int argc, char** argv);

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
