/*
 * Takes parsed options to a running game and an exit status. Init checks the script file, reads
 * the shipped data, opens the save store, builds the assembly on it and loads the first scene.
 * Run, which needs a successful Init, then hands control to a script, the headless loop or the
 * window. Failures before Run come back as one line of text, with initFailure_ holding the status
 * to exit with.
 */
#include "app/game.h"

#include <sys/utsname.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "app/parts.h"
#include "level/level_controller.h"
#include "level/replay.h"
#include "platform/engine/json.h"
#include "platform/engine/platform.h"
#include "platform/store/sqlite_prefs.h"
#include "progress/keys.h"

namespace app {

std::string DataDir() { return eng::ShippedDataFolder(); }

bool LoadSettings(const std::string& dataDir, eng::MapSettings& s, std::string& err) {
  auto r = eng::json::ParseFile(dataDir + "/settings.json", "data/settings.json");
  if (!r.root) {
    err = r.error;
    return false;
  }
  if (!r.root->isObject()) {
    err = "data/settings.json:1: expected an object of texts";
    return false;
  }
  for (auto& [k, v] : r.root->members) {
    // Entries before the bad one have already been set in `s` when this fails, so a caller should
    // drop `s` on false.
    if (!v.isString()) {
      err = "data/settings.json:" + std::to_string(v.line) + ": '" + k + "' is a text";
      return false;
    }
    s.Set(k, v.text);
  }
  return true;
}

namespace {
// A level started straight from --scene or a script's `scene` on a save where
// no car was ever chosen runs with no car, as the game has it; this says why.
class CarlessHint final : public eng::System {
 public:
  CarlessHint(eng::PrefStore& prefs, std::ostream& err) : prefs_(prefs), err_(err) {}
  void AfterUpdate(eng::World&) override {
    level::Referee* now = level::Referee::current.get();
    if (!now || now == seen_.get()) return;
    // Noted before the choice of car is read, so each level is checked once, in the first update
    // that sees its referee; without this the hint would repeat every frame.
    seen_ = now;
    if (prefs_.GetInt(progress::kCarSelect) == 0)
      err_ << "parking: this level has no car: \"CarSelect\" is 0; choose a car through the menu, or run "
              "`pref CarSelect 1` before the level starts\n"
           << std::flush;
  }

 private:
  eng::PrefStore& prefs_;
  std::ostream& err_;
  eng::Ref<level::Referee> seen_;
};
}  // namespace

std::string Game::RunHeader(const std::string& saveDir) const {
  // What a report from a player's machine needs: the build, the system and
  // the folder; the window's GPU, tier and size follow once it is open.
  std::string os = "an unknown system";
  struct utsname u {};
  if (uname(&u) == 0) os = std::string(u.sysname) + " " + u.release + " " + u.machine;
  return std::string("run: parking ") + kVersion + " on " + os + ", save folder " + saveDir +
         (opts_.headless ? ", headless (no GL renderer, quality tier or screen)"
                         : ", in a window (its GL renderer, quality tier and screen size follow)");
}

Game::Game(Options opts, std::ostream& out, std::ostream& err) : opts_(std::move(opts)), out_(out), err_(err) {}

Game::~Game() {
  // The hint is set only after Build, so when Init stopped earlier there may be no world to ask
  // and this is skipped.
  if (carlessHint_) a_.world().RemoveSystem(carlessHint_.get());
}

bool Game::Init(std::string& err) {
  // Set ahead of each stage, so every plain `return false` below already carries the right status:
  // 2 for a flag or a save folder in use, 1 for broken data.
  initFailure_ = 2;
  // A folder opens as a stream but reads as nothing: it would run no commands and pass.
  std::error_code dirCheck;
  if (opts_.exec && *opts_.exec != "-" &&
      (!std::ifstream(*opts_.exec) || std::filesystem::is_directory(*opts_.exec, dirCheck))) {
    err = "--exec: cannot open '" + *opts_.exec + "'";
    return false;
  }
  initFailure_ = 1;
  std::string data = DataDir();
  if (!LoadSettings(data, a_.settings, err)) return false;
  if (!a_.scenes.Open(data, err)) return false;

  std::string saveDir = opts_.dataDir ? *opts_.dataDir : eng::SaveFolder();
  // The store holds the save folder for the run: a second copy on it stops here.
  auto prefs = std::make_unique<eng::SqlitePrefs>(
      saveDir, [this](const std::string& m) { err_ << "parking: " << m << "\n"; }, true, RunHeader(saveDir));
  if (!prefs->heldElsewhere().empty()) {
    err = prefs->heldElsewhere();
    initFailure_ = 2;
    return false;
  }
  a_.UseRealServices(std::move(prefs), opts_.seedGiven ? opts_.seed : std::random_device{}());
  a_.Build({.registry = GameRegistry(), .options = opts_});
  if (auto* r = a_.world().FindSystem<level::Replays>()) r->SetGhostFolder(saveDir);
  carlessHint_ = std::make_unique<CarlessHint>(a_.prefs(), err_);
  a_.world().AddSystem(carlessHint_.get());

  int32_t first;
  initFailure_ = 2;
  // A value that parses as a number is taken as a build index, anything else as a scene name. So
  // "-1" is not looked up by name; it fails the range check below.
  if (!eng::ParseInt(opts_.scene, first)) {
    first = a_.scenes.IndexOf(opts_.scene);
    if (first < 0) {
      err = "--scene: no scene named '" + opts_.scene + "'";
      return false;
    }
  }
  // With 5 scenes, 0 to 4 pass and 5 is refused.
  if (first < 0 || first >= a_.scenes.Count()) {
    err = "--scene: no scene with build index " + opts_.scene;
    return false;
  }
  initFailure_ = 1;
  if (!a_.world().LoadSceneNow(first, err)) return false;
  return true;
}

int Game::Run() {
  if (opts_.headless) {
    if (!opts_.exec) return RunHeadlessLoop();
    return RunScript([this](std::istream& in, const std::string& name, std::ostream& out, std::ostream& err) {
      return a_.console().RunScript(in, name, out, err);
    });
  }
  PartContext ctx = a_.context();
  if (!opts_.exec) return RunWindow(ctx, nullptr);
  return RunWindow(ctx, [this](const ScriptRunner& run) { return RunScript(run); });
}

// Shared by both modes: it picks the stream, and `run` decides how the lines are executed. Call it
// only when opts_.exec is set, as it is dereferenced unchecked.
int Game::RunScript(const ScriptRunner& run) {
  const std::string& f = *opts_.exec;
  if (f == "-") return run(std::cin, "<stdin>", out_, err_);
  std::ifstream in(f);
  // Init's check used a stream of its own, so the file can have gone since then.
  if (!in) {
    err_ << "parking: --exec: cannot open '" << f << "'\n";
    return 2;
  }
  return run(in, f, out_, err_);
}

int Game::RunHeadlessLoop() {
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  while (!a_.console().quitRequested()) {
    auto now = clock::now();
    // Measured from one frame's start to the next, so a slow frame shows up as a larger step in
    // the frame after it. The first step is close to zero.
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    a_.world().Frame(dt);
    // The wait counts from the frame's start, not its end: after 5 ms of work it sleeps about 11.7
    // ms, and after 20 ms it doesn't sleep at all.
    std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
  }
  return 0;
}

}  // namespace app
