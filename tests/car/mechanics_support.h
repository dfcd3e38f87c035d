#pragma once
// A world on the mechanics test scenes (tests/data/mechanics), with real
// physics, and helpers to drive a plain box car into the volumes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "parking_paths.h"
#include "platform/engine/components.h"
#include "platform/physics/physics.h"
#include "support/fixtures.h"

namespace mechanics_test {

class MechanicsWorld {
 public:
  explicit MechanicsWorld(const std::string& scene) {
    std::string err;
    if (!h.scenes.Open(std::string(PARKING_TESTS_DIR) + "/data/mechanics", err)) ADD_FAILURE() << err;
    h.Run("scene " + scene);
  }

  testing_support::WorldHarness h;
  eng::World& world() { return h.world(); }

  eng::Object& Obj(const std::string& name) {
    eng::Object* o = world().FindAny(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
  }
  eng::RigidBody& Body(const std::string& name) { return *Obj(name).Get<eng::RigidBody>(); }
  eng::Animation& Anim(const std::string& name) { return *Obj(name).Get<eng::Animation>(); }

  void Frame() { world().Frame(1.0f / 60.0f); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  double Now() { return world().time().time; }
  // Runs frames until `seconds` of game time have passed since `from`.
  void RunUntil(double from, double seconds) {
    while (Now() - from < seconds) Frame();
  }

  // Pushes `car` along `v` each frame until `done` holds; false after 10 s.
  bool DriveUntil(eng::RigidBody& car, eng::Vec3 v, const std::function<bool()>& done) {
    for (double start = Now(); Now() - start < 10;) {
      car.SetVelocity(v);
      Frame();
      if (done()) return true;
    }
    return false;
  }

  // Lines of the debug log since the last call.
  std::string Log() { return h.Run("log"); }
  static int Count(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t p = text.find(line); p != std::string::npos; p = text.find(line, p + 1)) ++n;
    return n;
  }
};

}  // namespace mechanics_test
