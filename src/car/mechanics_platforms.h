#pragma once
// Triggers on moving platforms and ramps: when the car drives in, the
// platform's animation starts, the car is pinned along Z for a while, then
// freed. The platform carries the car through its kinematic body.
#include "platform/engine/world.h"
#include "platform/vehicle/vehicle.h"

namespace car {

// A ride holds the car in the box it stopped in, whatever is pressed: the pin
// keeps it on one axis only, and a brake held at rest would have the automatic
// gearbox select reverse and back it off the deck. From Take to Release the
// car follows what the player presses less what would move it: no throttle
// and no steering, and in the automatic box the brake holds by the handbrake.
// A car pressing nothing rides exactly as before.
class RideHold {
 public:
  void Take(eng::Object& entered);  // the car of the collider that entered, if it has a controller
  void Hold();                      // each frame of the ride
  void Release();                   // the car follows the player's controls again

 private:
  eng::Ref<eng::CarController> car_;
  eng::ControlState held_;
  eng::ControlState* before_ = nullptr;  // the car's own input before the ride
};

class PlatformTrigger : public eng::Behaviour {
 public:
  eng::ObjRef animated;   // its Animation is switched on
  eng::ObjRef Activecar;  // made a child of the platform (platform only)
  bool check = false;     // the car is on and the wait runs
  eng::ObjRef entered;    // the object of the collider that entered
  void OnTriggerEnter(eng::Object& other) override;
  void Update() override;
  void OnDisable() override { ride_.Release(); }
  eng::Task PlayerMove();

 protected:
  struct Kind {
    double holdSeconds;
    bool carriesCharli;  // the object tagged "Charli" rides along
  };
  explicit PlatformTrigger(Kind k) : k_(k) {}

 private:
  Kind k_;
  RideHold ride_;
  // The platform's deck carries the car by its pose, not by the tyres' grip:
  // a car standing on it with nothing pressed was left behind as it slid away.
  eng::ObjRef deck_, car_;
  eng::Vec3 onDeck_;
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
