#include "app/game.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "app/parts.h"
#include "platform/engine/json.h"
#include "platform/net/desktop.h"
#include "platform/store/sqlite_prefs.h"

namespace app {

std::string DataDir() {
  if (const char* d = std::getenv("PARKING_DATA"); d && *d) return d;
  return PARKING_DATA_DIR;
}

// Systems of other engine parts; each part adds its own here.
struct Game::Parts {
  std::vector<std::unique_ptr<Part>> installed;
};

bool LoadSettings(const std::string& dataDir, eng::MapSettings& s, std::string& err) {
  auto r = eng::json::ParseFile(dataDir + "/settings.json", "data/settings.json");
  if (!r.root) { err = r.error; return false; }
  if (!r.root->isObject()) { err = "data/settings.json:1: expected an object of texts"; return false; }
  for (auto& [k, v] : r.root->members) {
    if (!v.isString()) {
      err = "data/settings.json:" + std::to_string(v.line) + ": '" + k + "' is a text";
      return false;
    }
    s.Set(k, v.text);
  }
  return true;
}

Game::Game(Options opts, std::ostream& out, std::ostream& err) : opts_(std::move(opts)), out_(out), err_(err) {}

Game::~Game() {
  // The world goes first: its components still talk to the parts' systems.
  world_.reset();
  parts_.reset();
  console_.reset();
}

bool Game::Init(std::string& err) {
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
  if (!LoadSettings(data, settings_, err)) return false;
  if (!scenes_.Open(data, err)) return false;

  std::string saveDir = opts_.dataDir ? *opts_.dataDir : eng::DefaultDataDir();
  prefs_ = std::make_unique<eng::SqlitePrefs>(saveDir, [this](const std::string& m) { err_ << "parking: " << m << "\n"; });
  uint64_t seed = opts_.seedGiven ? opts_.seed : std::random_device{}();
  random_ = std::make_unique<eng::SeededRandom>(seed);
  url_ = eng::MakeDesktopUrlOpener(log_);
  reach_ = eng::MakeInterfaceReachability();

  eng::Services s;
  s.prefs = prefs_.get();
  s.log = &log_;
  s.random = random_.get();
  s.url = url_.get();
  s.reachability = reach_.get();
  s.quit = &quit_;
  s.settings = &settings_;
  world_ = std::make_unique<eng::World>(GameRegistry(), s);
  world_->SetSceneSource(&scenes_);
  console_ = std::make_unique<eng::Console>(*world_, log_);
  console_->SetQuitCheck([this] { return quit_.requested; });
  parts_ = std::make_unique<Parts>();
  PartContext ctx{*world_, *console_, log_, settings_, opts_};
  parts_->installed = InstallParts(ctx);

  int32_t first;
  initFailure_ = 2;
  if (!eng::ParseInt(opts_.scene, first)) {
    first = scenes_.IndexOf(opts_.scene);
    if (first < 0) { err = "--scene: no scene named '" + opts_.scene + "'"; return false; }
  }
  if (first < 0 || first >= scenes_.Count()) {
    err = "--scene: no scene with build index " + opts_.scene;
    return false;
  }
  initFailure_ = 1;
  if (!world_->LoadSceneNow(first, err)) return false;
  return true;
}

int Game::Run() {
  if (opts_.headless) {
    if (!opts_.exec) return RunHeadlessLoop();
    return RunScript([this](std::istream& in, const std::string& name, std::ostream& out, std::ostream& err) {
      return console_->RunScript(in, name, out, err);
    });
  }
  PartContext ctx{*world_, *console_, log_, settings_, opts_};
  if (!opts_.exec) return RunWindow(ctx, nullptr);
  return RunWindow(ctx, [this](const ScriptRunner& run) { return RunScript(run); });
}

int Game::RunScript(const ScriptRunner& run) {
  const std::string& f = *opts_.exec;
  if (f == "-") return run(std::cin, "<stdin>", out_, err_);
  std::ifstream in(f);
  if (!in) {
    err_ << "parking: --exec: cannot open '" << f << "'\n";
    return 2;
  }
  return run(in, f, out_, err_);
}

int Game::RunHeadlessLoop() {
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  while (!quit_.requested) {
    auto now = clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    world_->Frame(dt);
    std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
  }
  return 0;
}

}  // namespace app
