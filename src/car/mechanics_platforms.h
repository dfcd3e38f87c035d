#pragma once
// Triggers on moving platforms and ramps: when the car drives in, the
// platform's animation starts, the car is pinned along Z for a while, then
// freed. The platform carries the car through its kinematic body.
#include "platform/engine/world.h"

namespace car {

class PlatformTrigger : public eng::Behaviour {
 public:
  eng::ObjRef animated;   // its Animation is switched on
  eng::ObjRef Activecar;  // made a child of the platform (platform only)
  bool check = false;     // the car is on and the wait runs
  eng::ObjRef entered;    // the object of the collider that entered
  void OnTriggerEnter(eng::Object& other) override;
  eng::Task PlayerMove();

 protected:
  struct Kind {
    double holdSeconds;
    bool carriesCharli;  // the object tagged "Charli" rides along
  };
  explicit PlatformTrigger(Kind k) : k_(k) {}

 private:
  Kind k_;
};

class CarMoveWithAnim final : public PlatformTrigger {
 public:
  CarMoveWithAnim() : PlatformTrigger({.holdSeconds = 8, .carriesCharli = true}) {}
  static void Describe(eng::TypeBuilder<CarMoveWithAnim>& t);
};

class CarMoveWithAnim15 final : public PlatformTrigger {
 public:
  CarMoveWithAnim15() : PlatformTrigger({.holdSeconds = 4, .carriesCharli = false}) {}
  static void Describe(eng::TypeBuilder<CarMoveWithAnim15>& t);
};

}  // namespace car
