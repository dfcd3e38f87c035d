// Physics on the most crowded shipped level (the one with the most active
// colliders once it has loaded), played through the game's own assembly:
//   BM_CrowdedLevelFrame  engine frames with the car driving (one physics step
//                         each: controls, the car, Bullet, poses, contacts, the
//                         behaviours), then bare btDiscreteDynamicsWorld steps
//                         of the same world (the raycast car is an action in it,
//                         so its update is in the bare step too). Counters:
//                         engine_/bare_ p50_us and p99_us, overhead_pct (the
//                         engine's median frame over the bare median step;
//                         target at most 25), colliders and bodies of the level.
//   BM_CrowdedLevelMinute a minute of driving on that level, frames as fast as
//                         the machine runs them; x_realtime must stay at 1,000
//                         or more.
// PARKING_BENCH_LEVEL=mode/NN (e.g. arcade/07) picks the level instead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/assembly.h"
#include "app/game.h"
#include "platform/physics/bullet_access.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Mode {
  const char* folder;
  int scene;
  const char* levelField;  // the process-wide number the scene plays
  const char* setup;       // console lines before the scene loads
};

const Mode kModes[] = {
    {"easy", 2, "MainMenu.LevelNo", ""},    {"fun", 3, "MainMenu.LevelNo", ""},
    {"crismis", 4, "MainMenu.LevelNo", ""}, {"arcade", 5, "MainMenu.LevelNo", ""},
    {"rival", 6, "MainMenu.LevelNo", ""},   {"drift", 7, "MainMenu.drift_levelno", "set DrivingScene.route 1\n"},
};

struct Level {
  const Mode* mode = nullptr;
  int number = 0;
  std::string name() const {
    return std::string(mode->folder) + "/" + (number < 10 ? "0" : "") + std::to_string(number);
  }
};

// The game on in-memory services, one shipped level loaded and past its intro.
struct Bed {
  app::Assembly a;
  std::string error;

  explicit Bed(const Level& l) {
    if (!a.scenes.Open(app::DataDir(), error)) return;
    a.Build({.registry = app::GameRegistry(), .options = {}});
    std::string script = "pref CarSelect 1\n" + std::string(l.mode->setup) + "set " + l.mode->levelField + " " +
                         std::to_string(l.number) + "\nscene " + std::to_string(l.mode->scene) + "\nwait 5.5\n";
    for (size_t at = 0; at < script.size();) {
      size_t end = script.find('\n', at);
      std::string out, line = script.substr(at, end - at);
      at = end + 1;
      if (!a.console().Run(line, out, error)) {
        error = l.name() + ": " + line + ": " + error;
        return;
      }
    }
  }
  eng::World& world() { return a.world(); }

  // Active colliders and rigid bodies in the scene.
  std::pair<int, int> Count() {
    const eng::Registry& r = world().registry();
    int colliders = 0, bodies = 0;
    auto count = [&](const eng::TypeInfo* t, int& n) {
      for (eng::Component* c : world().InstancesOf(*t)) n += c->isActiveAndEnabled();
    };
    count(r.Find<eng::BoxCollider>(), colliders);
    count(r.Find<eng::SphereCollider>(), colliders);
    count(r.Find<eng::CapsuleCollider>(), colliders);
    count(r.Find<eng::CylinderCollider>(), colliders);
    count(r.Find<eng::RigidBody>(), bodies);
    return {colliders, bodies};
  }
  void Drive(int frame) {
    auto& in = eng::InputSlot(world(), eng::InputSource::Console);
    in = {};
    int s = frame / 60;  // the second of the drive: forward, a turn, braking, reversing
    if (s % 20 < 8) in.throttle = 0.6f;
    else if (s % 20 < 12) {
      in.throttle = 0.4f;
      in.steer = 0.7f;
    } else if (s % 20 < 14) in.brake = 1;
    else in.brake = 0.5f;
  }
};

std::vector<Level> ShippedLevels() {
  std::vector<Level> out;
  for (const Mode& m : kModes) {
    std::error_code ec;
    for (auto& f :
         std::filesystem::directory_iterator(std::filesystem::path(app::DataDir()) / "levels" / m.folder, ec)) {
      std::string stem = f.path().stem().string();
      if (f.path().extension() == ".json" && !stem.empty() &&
          std::all_of(stem.begin(), stem.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        out.push_back({&m, std::stoi(stem)});
    }
  }
  std::sort(out.begin(), out.end(), [](const Level& x, const Level& y) { return x.name() < y.name(); });
  return out;
}

// The level with the most active colliders (found once per run), or the one named.
const Level& Crowded() {
  static const Level pick = [] {
    std::vector<Level> all = ShippedLevels();
    if (const char* want = std::getenv("PARKING_BENCH_LEVEL"))
      for (const Level& l : all)
        if (l.name() == want) return l;
    Level best;
    int most = -1;
    for (const Level& l : all) {
      Bed bed(l);
      if (!bed.error.empty()) continue;
      int n = bed.Count().first;
      if (n > most) most = n, best = l;
    }
    return best;
  }();
  return pick;
}

double At(std::vector<double>& v, int pct) {
  std::sort(v.begin(), v.end());
  return v[v.size() * static_cast<size_t>(pct) / 100];
}

void BM_CrowdedLevelFrame(benchmark::State& state) {
  const Level& l = Crowded();
  if (!l.mode) {
    state.SkipWithError("no shipped level loads");
    return;
  }
  Bed bed(l);
  if (!bed.error.empty()) {
    state.SkipWithError(bed.error.c_str());
    return;
  }
  auto* physics = bed.world().FindSystem<eng::PhysicsSystem>();
  btDiscreteDynamicsWorld& bullet = eng::physics_internal::BulletWorld(*physics);
  constexpr int kFrames = 1800;
  std::vector<double> engineUs, bareUs;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      bed.Drive(f);
      auto t0 = std::chrono::steady_clock::now();
      bed.world().Frame(kDt);
      engineUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    // The same world stepped by Bullet alone, the car rolling on with its last controls.
    for (int f = 0; f < kFrames; ++f) {
      auto t0 = std::chrono::steady_clock::now();
      bullet.stepSimulation(kDt, 0, kDt);
      bareUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  auto [colliders, bodies] = bed.Count();
  state.SetLabel(l.name());
  state.counters["colliders"] = colliders;
  state.counters["bodies"] = bodies;
  state.counters["engine_p50_us"] = At(engineUs, 50);
  state.counters["engine_p99_us"] = At(engineUs, 99);
  state.counters["bare_p50_us"] = At(bareUs, 50);
  state.counters["bare_p99_us"] = At(bareUs, 99);
  state.counters["overhead_pct"] = (At(engineUs, 50) / At(bareUs, 50) - 1) * 100;
  state.counters["steps_per_frame"] = physics->lastFrameSteps();
}

void BM_CrowdedLevelMinute(benchmark::State& state) {
  const Level& l = Crowded();
  if (!l.mode) {
    state.SkipWithError("no shipped level loads");
    return;
  }
  double wall = 0;
  for (auto _ : state) {
    Bed bed(l);
    if (!bed.error.empty()) {
      state.SkipWithError(bed.error.c_str());
      return;
    }
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < 3600; ++f) {
      bed.Drive(f);
      bed.world().Frame(kDt);
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(wall);
  }
  state.SetLabel(l.name());
  state.counters["x_realtime"] = 60.0 / wall;
}

}  // namespace

BENCHMARK(BM_CrowdedLevelFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdedLevelMinute)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
