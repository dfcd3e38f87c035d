#pragma once
// The race start, the automatic upshift, and the game's changes to the
// vehicle package: the drift gearbox and camera, and the gear selector.
#include "platform/vehicle/vehicle.h"

namespace car {

// On a car: starts its controller 1.2 s into the scene and shifts up
// whenever the engine races, at most once every 0.4 s.
class GearSetting : public eng::Behaviour {
 public:
  void Start() override;
  void Update() override;
  void StartRace();
  void Nextgear();
  static void Describe(eng::TypeBuilder<GearSetting>& t);

 private:
  bool Check = false;  // the shift lock
};

// Holds one on-screen driving control pressed from 1 s into the scene.
class BtnPressed : public eng::Behaviour {
 public:
  eng::Ref<eng::ControlButton> racebtn;
  void Start() override;
  void statRace();
  static void Describe(eng::TypeBuilder<BtnPressed>& t);
};

// The chase camera's drift angles by gear: {gear, orbitX}; other gears -130.
struct DriftView {
  int32_t gear;
  float orbitX;
};
inline constexpr DriftView kDriftViews[] = {{2, -120}, {3, -110}, {4, -90}, {5, -70}};
inline constexpr float kDriftOrbitOther = -130;
inline constexpr float kDriftOrbitY = -5;
// Seen from the side a car is long: from this far back it fits the free middle
// between the wheel and the gear lever instead of running under the lever.
inline constexpr float kDriftDistance = 10.5f;
// The car's nose points to the right at every drift angle: aiming a little ahead
// of it moves the car left, into the gap's middle.
inline constexpr float kDriftLookAhead = 0.5f;

// A drift level is being played: manual gears and the fixed camera angles apply.
bool DrivingDrift(eng::Behaviour& b);

// The selector's position from its value: 0 drive, 1 neutral, 2 reverse.
int32_t GearDirectionOf(float value);

}  // namespace car
