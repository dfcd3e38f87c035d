#pragma once
// What the player hears and feels of the car: the engine note following rpm
// and throttle, tyre squeal when the car slides, the reversing beep, the gear
// click, and on a hit a short camera shake and a wobble of the cone that was
// struck (it stays where it stood). Sits on a child of the car.
#include <cstdint>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/world.h"

namespace car {

class CarFeedback final : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> engine, squeal, reverseBeep, gearClick;
  float idleRpm = 1800;     // the engine clip's own pitch
  float squealSlip = 0.9f;  // m/s of sideways slide before the tyres squeal
  float shakeMetres = 0.12f;
  float shakeSeconds = 0.35f;
  bool squealing = false, beeping = false;  // what it does now, for tests
  float slip = 0;                           // m/s sideways at the last frame

  void Start() override;
  void Update() override;
  // An obstacle was hit: the camera shakes; a struck cone wobbles.
  void Hit(eng::Object& other);
  eng::Task Shake();
  void OnDisable() override;  // struck cones go back to rest at once

  // The feedback on one of the car's children, or null.
  static CarFeedback* Of(const eng::Object& car);
  static void Describe(eng::TypeBuilder<CarFeedback>& t);

 private:
  // A struck cone, swinging about its foot back to where it stood. What
  // swings is a stand-in without colliders, so the obstacle itself never
  // moves into the car; the cone's own mesh is hidden meanwhile.
  struct Wobbling {
    eng::ObjRef cone, standIn;
    eng::Quat rest;
    eng::Vec3 at, foot, axis;
    float t = 0;
  };
  void EndWobble(Wobbling& w);
  std::vector<Wobbling> wobbling_;
  bool wobbleRunning_ = false;
  eng::Task Wobbles();
  int32_t lastGear_ = 0;
  bool started_ = false;
};

}  // namespace car

using CarFeedback = car::CarFeedback;
