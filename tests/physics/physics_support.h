#pragma once
// Scenes built in code for the physics tests, on the real engine and Bullet.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "parking_paths.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace physics_test {

// Records every contact event its object hears, as "kind:otherName".
class Recorder final : public eng::Component {
 public:
  std::vector<std::string> events;
  void OnTriggerEnter(eng::Object& o) override { events.push_back("enter:" + o.name()); }
  void OnTriggerStay(eng::Object& o) override { events.push_back("tstay:" + o.name()); }
  void OnTriggerExit(eng::Object& o) override { events.push_back("exit:" + o.name()); }
  void OnCollisionEnter(eng::Object& o) override { events.push_back("begin:" + o.name()); }
  void OnCollisionStay(eng::Object& o) override { events.push_back("stay:" + o.name()); }
  void OnCollisionExit(eng::Object& o) override { events.push_back("end:" + o.name()); }
  int Count(const std::string& e) const {
    int n = 0;
    for (auto& x : events) n += x == e;
    return n;
  }
  static void Describe(eng::TypeBuilder<Recorder>&) {}
};

inline const eng::TypeInfo& RecorderType() {
  static eng::Registry reg = [] {
    eng::Registry r;
    r.Register<Recorder>("Recorder");
    return r;
  }();
  return *reg.Find<Recorder>();
}

class Scene {
 public:
  testing_support::WorldHarness h;
  eng::World& w() { return h.world(); }
  eng::PhysicsSystem& physics() { return *w().FindSystem<eng::PhysicsSystem>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w().Frame(1.0f / 60.0f);
  }

  // A box collider; with mass > 0 also a dynamic body.
  eng::Object& Box(const std::string& name, eng::Vec3 pos, eng::Vec3 size, float mass = 0, bool trigger = false) {
    eng::Object& o = w().CreateObject(name);
    o.SetPosition(pos);
    auto& c = w().AddComponent<eng::BoxCollider>(o);
    c.size = size;
    c.isTrigger = trigger;
    if (mass > 0) w().AddComponent<eng::RigidBody>(o).mass = mass;
    return o;
  }
  eng::Object& Ground() { return Box("Ground", {0, -0.5f, 0}, {200, 1, 200}); }
  Recorder& Record(eng::Object& o) { return static_cast<Recorder&>(w().AddComponent(o, RecorderType())); }
};

// The game's registry, services and engine parts on a test data folder
// (tests/data/physics: its scenes, with the shipped prefabs).
class SceneHarness : public testing_support::HarnessBase {
 public:
  explicit SceneHarness(const std::string& dataDir = std::string(PARKING_TESTS_DIR) + "/data/physics")
      : HarnessBase({.registry = app::GameRegistry(), .dataDir = dataDir, .headless = false}) {}
  eng::World& w() { return world(); }
  // Runs console lines; fails the test on the first line that does not hold.
  std::string Run(const std::string& lines) { return RunLines(lines, false); }
  std::string Get(const std::string& path) {
    std::string out, err;
    if (!console().Run("get " + path, out, err)) ADD_FAILURE() << path << ": " << err;
    return out;
  }
  eng::Object& Obj(const std::string& name) {
    eng::Object* o = world().FindAny(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
  }
  eng::CarController& Car(const std::string& name = "Car") { return *Obj(name).Get<eng::CarController>(); }
  void Drive(float throttle, float brake, float steer) {
    auto& s = eng::InputSlot(world(), eng::InputSource::Console);
    s.throttle = throttle;
    s.brake = brake;
    s.steer = steer;
  }
  Recorder& Record(eng::Object& o) { return static_cast<Recorder&>(world().AddComponent(o, RecorderType())); }
};

}  // namespace physics_test
