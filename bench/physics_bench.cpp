// Physics in a gameplay-sized world (the car, 60 static boxes, 20 dynamic
// cones, 10 triggers): one engine frame around one physics step, beside a
// bare Bullet stepSimulation of the same bodies (the same shapes, the car as
// a btRaycastVehicle) in the same run. Counters: bare_/engine_ p50_us and
// p99_us per frame (target: engine p99 under 200 µs) and overhead_pct, the
// engine's median frame over the bare median step (target: at most 25). BM_Drive60s simulates a minute of driving
// headless; its counter x_realtime must stay at 1,000 or more.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/assembly.h"
#include "app/game.h"
#include "platform/console/console.h"
#include "platform/engine/scene.h"
#include "platform/physics/bullet_access.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 3000;

// The layout both worlds share.
struct Layout {
  struct Box { float x, z, w, h, d; };
  std::vector<Box> statics, triggers;
  std::vector<std::pair<float, float>> cones;
  Layout() {
    for (int i = 0; i < 60; ++i) statics.push_back({-45.0f + 10.0f * static_cast<float>(i % 10), -30.0f + 12.0f * static_cast<float>(i / 10), 1.5f, 1.2f, 1.5f});
    for (int i = 0; i < 20; ++i) cones.push_back({-9.5f + static_cast<float>(i), 8.0f + static_cast<float>(i % 3)});
    for (int i = 0; i < 10; ++i) triggers.push_back({-30.0f + 6.0f * static_cast<float>(i), -6.0f, 3, 2, 3});
  }
};

std::string SceneJson(const Layout& l) {
  std::string s = R"({"name": "Bench", "objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [300, 1, 300]}]},
    {"include": "prefabs/cars/car.json", "name": "Car", "position": [0, 0.05, 0]})";
  auto num = [](float v) { return std::to_string(v); };
  int i = 0;
  for (auto& b : l.statics)
    s += ",\n{\"name\": \"Block" + std::to_string(i++) + "\", \"tag\": \"Hurdle\", \"position\": [" + num(b.x) + ", " +
         num(b.h / 2) + ", " + num(b.z) + "], \"components\": [{\"type\": \"BoxCollider\", \"size\": [" + num(b.w) +
         ", " + num(b.h) + ", " + num(b.d) + "]}]}";
  i = 0;
  for (auto& [x, z] : l.cones)
    s += ",\n{\"name\": \"Cone" + std::to_string(i++) + "\", \"tag\": \"Hurdle\", \"position\": [" + num(x) +
         ", 0.4, " + num(z) +
         "], \"components\": [{\"type\": \"RigidBody\", \"mass\": 4}, {\"type\": \"CylinderCollider\", \"radius\": "
         "0.2, \"height\": 0.8}]}";
  i = 0;
  for (auto& b : l.triggers)
    s += ",\n{\"name\": \"Zone" + std::to_string(i++) + "\", \"tag\": \"Finish\", \"position\": [" + num(b.x) + ", " +
         num(b.h / 2) + ", " + num(b.z) + "], \"components\": [{\"type\": \"BoxCollider\", \"isTrigger\": true, \"size\": [" +
         num(b.w) + ", " + num(b.h) + ", " + num(b.d) + "]}]}";
  return s + "\n]}\n";
}

// A data folder with the bench scene and the shipped prefabs.
std::string BenchData(const std::string& scene) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "parking-physics-bench-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) std::abort();
  std::string dir = buf.data();
  std::filesystem::create_directories(dir + "/scenes");
  std::filesystem::create_directory_symlink(std::string(PARKING_DATA_DIR) + "/prefabs", dir + "/prefabs");
  std::ofstream(dir + "/scenes/build.json") << R"({"scenes": [{"name": "Bench", "file": "bench.json"}]})";
  std::ofstream(dir + "/scenes/bench.json") << scene;
  return dir;
}

// The game's assembly on in-memory services around a world.
struct Bed {
  std::string dir;
  app::Assembly a;
  eng::World* world = nullptr;

  explicit Bed(const std::string& scene) : dir(BenchData(scene)) {
    std::string err;
    if (!a.scenes.Open(dir, err)) std::abort();
    a.Build({.registry = app::GameRegistry(), .options = {}});
    world = &a.world();
    if (!world->LoadSceneNow(0, err)) std::abort();
  }
  ~Bed() { std::filesystem::remove_all(dir); }
};

// ---- the bare Bullet world --------------------------------------------------

struct Bare {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::unique_ptr<btCompoundShape> chassisShape;
  std::unique_ptr<btVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> car;

  btRigidBody* Body(btCollisionShape* shape, float mass, btVector3 at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
    ci.m_startWorldTransform.setOrigin(at);
    auto b = std::make_unique<btRigidBody>(ci);
    btRigidBody* raw = b.get();
    if (mass > 0) raw->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(raw);
    objects.push_back(std::move(b));
    return raw;
  }
  btCollisionShape* Shape(std::unique_ptr<btCollisionShape> s) {
    shapes.push_back(std::move(s));
    return shapes.back().get();
  }

  // Bullet set up as the engine sets it up: moving things get new bounds each
  // step, triggers pair only with what moves, the same wheel rays.
  explicit Bare(const Layout& l) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    Body(Shape(std::make_unique<btBoxShape>(btVector3(150, 0.5f, 150))), 0, btVector3(0, -0.5f, 0));
    for (auto& b : l.statics)
      Body(Shape(std::make_unique<btBoxShape>(btVector3(b.w / 2, b.h / 2, b.d / 2))), 0, btVector3(b.x, b.h / 2, b.z));
    for (auto& [x, z] : l.cones)
      Body(Shape(std::make_unique<btCylinderShape>(btVector3(0.2f, 0.4f, 0.2f))), 4, btVector3(x, 0.4f, z));
    for (auto& b : l.triggers) {
      auto co = std::make_unique<btCollisionObject>();
      co->setCollisionShape(Shape(std::make_unique<btBoxShape>(btVector3(b.w / 2, b.h / 2, b.d / 2))));
      co->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(b.x, b.h / 2, b.z)));
      co->setCollisionFlags(co->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      world.addCollisionObject(co.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::DefaultFilter);
      objects.push_back(std::move(co));
    }
    // The car: chassis and cabin boxes, four raycast wheels.
    chassisShape = std::make_unique<btCompoundShape>();
    auto* lower = Shape(std::make_unique<btBoxShape>(btVector3(0.9f, 0.31f, 2.15f)));
    auto* cabin = Shape(std::make_unique<btBoxShape>(btVector3(0.8f, 0.25f, 1.1f)));
    chassisShape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.33f, -0.05f)), lower);
    chassisShape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.9f, -0.25f)), cabin);
    btRigidBody* chassis = Body(chassisShape.get(), 1200, btVector3(0, 0.5f, 0.05f));
    raycaster = eng::physics_internal::MakeWheelRaycaster(world, chassis);
    btRaycastVehicle::btVehicleTuning t;
    t.m_suspensionStiffness = 35;
    t.m_suspensionCompression = 4.4f;
    t.m_suspensionDamping = 5.3f;
    t.m_frictionSlip = 2.2f;
    t.m_maxSuspensionForce = 1200 * 9.81f * 4;
    car = std::make_unique<btRaycastVehicle>(t, chassis, raycaster.get());
    car->setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < 4; ++i)
      car->addWheel(btVector3(i % 2 ? 0.78f : -0.78f, 0.19f, i < 2 ? 1.25f : -1.35f), btVector3(0, -1, 0),
                    btVector3(-1, 0, 0), 0.3f, 0.34f, t, i < 2);
    world.addAction(car.get());
  }
};

// Both worlds step in turn, frame by frame, so that both see the same load
// on the machine.
void BM_GameplayFrame(benchmark::State& state) {
  Layout l;
  Bare bare(l);
  Bed bed(SceneJson(l));
  auto& in = eng::InputSlot(*bed.world, eng::InputSource::Console);
  in.throttle = 0.35f;
  in.steer = 0.2f;
  for (int i = 0; i < 4; ++i) bare.car->setSteeringValue(i < 2 ? 0.2f : 0, i);
  for (int i = 0; i < 120; ++i) {
    bare.world.stepSimulation(kDt, 0, kDt);
    bed.world->Frame(kDt);
  }
  std::vector<double> bareUs, engineUs;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      for (int w = 2; w < 4; ++w) bare.car->applyEngineForce(900, w);
      bare.world.stepSimulation(kDt, 0, kDt);
      auto t1 = std::chrono::steady_clock::now();
      bed.world->Frame(kDt);
      auto t2 = std::chrono::steady_clock::now();
      bareUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      engineUs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
  }
  std::sort(bareUs.begin(), bareUs.end());
  std::sort(engineUs.begin(), engineUs.end());
  auto at = [](const std::vector<double>& v, int pct) { return v[v.size() * static_cast<size_t>(pct) / 100]; };
  state.counters["bare_p50_us"] = at(bareUs, 50);
  state.counters["bare_p99_us"] = at(bareUs, 99);
  state.counters["engine_p50_us"] = at(engineUs, 50);
  state.counters["engine_p99_us"] = at(engineUs, 99);
  state.counters["overhead_pct"] = (at(engineUs, 50) / at(bareUs, 50) - 1) * 100;
  state.counters["steps_per_frame"] = static_cast<double>(bed.world->FindSystem<eng::PhysicsSystem>()->lastFrameSteps());
}

// A minute of driving in the test lot's shape: accelerate, turn, brake,
// reverse, park; frames as fast as the machine runs them.
void BM_Drive60s(benchmark::State& state) {
  std::string scene = R"({"name": "Lot", "objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [1000, 1, 1000]}]},
    {"include": "prefabs/cars/car.json", "name": "Car", "position": [0, 0.05, 0]},
    {"name": "Wall", "position": [0, 1, 300], "components": [{"type": "BoxCollider", "size": [20, 2, 1]}]}]})";
  double wall = 0;
  for (auto _ : state) {
    Bed bed(scene);
    auto& in = eng::InputSlot(*bed.world, eng::InputSource::Console);
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < 3600; ++f) {
      int s = f / 60;  // the second of the drive
      in = {};
      if (s < 12) in.throttle = 1;
      else if (s < 20) { in.throttle = 0.5f; in.steer = 0.6f; }
      else if (s < 24) in.brake = 1;
      else if (s < 34) in.brake = 0.6f;  // reversing
      else if (s < 36) in.throttle = 1;  // braking the reverse
      else if (s < 50) { in.throttle = 0.3f; in.steer = -0.4f; }
      bed.world->Frame(kDt);
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(wall);
  }
  state.counters["x_realtime"] = 60.0 / wall;
}

}  // namespace

BENCHMARK(BM_GameplayFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Drive60s)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
