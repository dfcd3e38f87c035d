#pragma once
// Scenes built in code for the physics tests, on the real engine and Bullet.
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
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
  void Frames(int n) { for (int i = 0; i < n; ++i) w().Frame(1.0f / 60.0f); }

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

}  // namespace physics_test
