// Physics on the most crowded shipped level (the one with the most active
// colliders once it has loaded), played through the game's own assembly:
//   BM_CrowdedLevelFrame  world frames with the car driving (one physics step
//                         each), then bare stepSimulation calls of the same
//                         world with the car's btRaycastVehicle as a Bullet
//                         action in it and its sensor volumes carried along
//                         (as a plain Bullet program drives one), then the
//                         bare step alone (the car's body drops onto the ground). Counters: physics_ (the
//                         engine's physics work: controls, the car, Bullet,
//                         poses, contacts and their delivery), frame_ (the
//                         whole world frame, the game's behaviours too) and
//                         bare_ p50_us and p99_us; ratio, the physics median
//                         over the bare median (at most 1.5); frame_ratio.
//   BM_CrowdedLevelMinute a minute of driving on that level, frames as fast as
//                         the machine runs them; x_realtime must stay at 1,500
//                         or more on one quiet core.
//   BM_ScaledLevel/N      the same frame with N times the level's cars and props
//                         (copies set side by side); us_per_copy should not grow
//                         with N.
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
#include "platform/vehicle/vehicle_system.h"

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

// The engine's physics work of a frame, timed: the vehicle system's controls
// and the physics system's steps (reconcile, state in, the car, Bullet, poses
// out, contacts and their delivery), without the game's behaviours. Two marks
// stand either side of the two systems in the world's list.
struct PhysicsClock {
  struct Mark final : eng::System {
    PhysicsClock* clock;
    bool start;
    Mark(PhysicsClock* c, bool s) : clock(c), start(s) {}
    void Tick() {
      auto now = std::chrono::steady_clock::now();
      if (start) clock->t0 = now;
      else clock->us += std::chrono::duration<double, std::micro>(now - clock->t0).count();
    }
    void BeforeFrame(eng::World&) override {
      if (start) clock->us = 0;
      Tick();
    }
    void FixedUpdate(eng::World&, float) override { Tick(); }
  };
  Mark before{this, true}, after{this, false};
  std::chrono::steady_clock::time_point t0;
  double us = 0;  // the last frame's
  eng::VehicleSystem* vehicles = nullptr;
  eng::PhysicsSystem* physics = nullptr;
  void Install(eng::World& w) {
    vehicles = w.FindSystem<eng::VehicleSystem>();
    physics = w.FindSystem<eng::PhysicsSystem>();
    w.RemoveSystem(vehicles);
    w.RemoveSystem(physics);
    for (eng::System* s : {static_cast<eng::System*>(&before), static_cast<eng::System*>(vehicles),
                           static_cast<eng::System*>(physics), static_cast<eng::System*>(&after)})
      w.AddSystem(s);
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

  // Adds copies of the level's cars and props (all under the level object but
  // its start and its bays), each beside the last by the level's width plus
  // 20 m, until there are `times` of each.
  void Multiply(int times) {
    const eng::TypeInfo* info = world().registry().Find("LevelInfo");
    eng::Component* li = info ? world().LiveInstance(*info) : nullptr;
    if (!li) {
      error = "no LevelInfo in the scene";
      return;
    }
    eng::Object& level = li->object();
    std::vector<eng::Object*> props;
    float lo = 1e9f, hi = -1e9f;
    for (eng::Object* c : level.children()) {
      if (c->name() == "Start" || c->CompareTag("Finish")) continue;
      props.push_back(c);
      lo = std::min(lo, c->localPosition().x);
      hi = std::max(hi, c->localPosition().x);
    }
    float width = hi - lo + 20;
    for (int k = 1; k < times; ++k)
      for (eng::Object* p : props) {
        eng::Object& copy = world().Instantiate(*p, &level);
        copy.SetLocalPosition(p->localPosition() + eng::Vec3{width * static_cast<float>(k), 0, 0});
      }
  }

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
  PhysicsClock clock;
  clock.Install(bed.world());
  eng::PhysicsSystem* physics = clock.physics;
  eng::VehicleSystem* vehicles = clock.vehicles;
  btDiscreteDynamicsWorld& bullet = eng::physics_internal::BulletWorld(*physics);
  constexpr int kFrames = 1800;
  std::vector<double> engineUs, physicsUs, bareUs, bulletUs;
  // Volumes riding a body (the car's sensors) are carried along after each
  // step, as a plain Bullet program keeps a sensor on its car.
  struct Rider {
    btCollisionObject* co;
    btRigidBody* body;
    btTransform offset;
  };
  std::vector<Rider> riders;
  size_t carried = 0;
  auto bare = [&](std::vector<double>& out) {
    for (int f = 0; f < kFrames; ++f) {
      auto t0 = std::chrono::steady_clock::now();
      bullet.stepSimulation(kDt, 0, kDt);
      for (Rider& r : riders) {
        r.co->setWorldTransform(r.body->getWorldTransform() * r.offset);
        bullet.updateSingleAabb(r.co);
      }
      out.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
  };
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      bed.Drive(f);
      auto t0 = std::chrono::steady_clock::now();
      bed.world().Frame(kDt);
      engineUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
      physicsUs.push_back(clock.us);
    }
    // The same world stepped by Bullet alone, the car rolling on with its last
    // controls as Bullet's own action; then without it.
    for (int i = 0; i < bullet.getNumCollisionObjects(); ++i) {
      btCollisionObject* co = bullet.getCollisionObjectArray()[i];
      if (eng::RigidBody* rb = eng::physics_internal::RiddenBodyOf(co))
        if (btRigidBody* b = eng::physics_internal::BulletBody(*rb))
          riders.push_back({co, b, b->getWorldTransform().inverse() * co->getWorldTransform()});
    }
    std::vector<btRaycastVehicle*> cars = vehicles ? vehicles->bulletVehicles() : std::vector<btRaycastVehicle*>{};
    for (auto* v : cars) bullet.addAction(v);
    bare(bareUs);
    for (auto* v : cars) bullet.removeAction(v);
    carried = riders.size();
    riders.clear();
    bare(bulletUs);
  }
  auto [colliders, bodies] = bed.Count();
  state.SetLabel(l.name());
  state.counters["colliders"] = colliders;
  state.counters["bodies"] = bodies;
  state.counters["frame_p50_us"] = At(engineUs, 50);
  state.counters["frame_p99_us"] = At(engineUs, 99);
  state.counters["physics_p50_us"] = At(physicsUs, 50);
  state.counters["physics_p99_us"] = At(physicsUs, 99);
  state.counters["bare_p50_us"] = At(bareUs, 50);
  state.counters["bare_p99_us"] = At(bareUs, 99);
  state.counters["ratio"] = At(physicsUs, 50) / At(bareUs, 50);
  state.counters["frame_ratio"] = At(engineUs, 50) / At(bareUs, 50);
  state.counters["bare_nocar_p50_us"] = At(bulletUs, 50);
  state.counters["riders"] = static_cast<double>(carried);
  state.counters["steps_per_frame"] = physics->lastFrameSteps();
}

// The crowded level's frame with its cars and props copied N times over.
void BM_ScaledLevel(benchmark::State& state) {
  const Level& l = Crowded();
  if (!l.mode) {
    state.SkipWithError("no shipped level loads");
    return;
  }
  Bed bed(l);
  int times = static_cast<int>(state.range(0));
  if (bed.error.empty()) bed.Multiply(times);
  if (!bed.error.empty()) {
    state.SkipWithError(bed.error.c_str());
    return;
  }
  std::vector<double> us;
  int f = 0;
  for (auto _ : state) {
    bed.Drive(f++);
    auto t0 = std::chrono::steady_clock::now();
    bed.world().Frame(kDt);
    double t = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    us.push_back(t);
    state.SetIterationTime(t / 1e6);
  }
  auto [colliders, bodies] = bed.Count();
  state.SetLabel(l.name());
  state.counters["colliders"] = colliders;
  state.counters["bodies"] = bodies;
  state.counters["p50_us"] = At(us, 50);
  state.counters["us_per_copy"] = At(us, 50) / times;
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
BENCHMARK(BM_ScaledLevel)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1800)->UseManualTime();
BENCHMARK_MAIN();
