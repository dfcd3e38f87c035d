#pragma once
// The vehicle package: a car controller on btRaycastVehicle, its gearbox and
// engine, the chase camera, and the on-screen driving controls. Every input
// source (touch controls, keyboard, game pad, the console's `drive`, the
// autopilot) fills one ControlState; the active car reads it each step.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace eng {

// Plain input: what a player, a test or the autopilot asks of the car.
struct ControlState {
  float throttle = 0;  // 0..1
  float brake = 0;     // 0..1
  float steer = 0;     // -1 left .. 1 right
  bool handbrake = false;
};

// Process-wide settings of the package.
class VehicleSettings final : public Component {
 public:
  static bool automaticGear;  // the package shifts by itself
  static void Describe(TypeBuilder<VehicleSettings>& t);
};

class CarController : public Behaviour {
 public:
  // Gears: -1 reverse, 0..5 forward; neutralGear overrides.
  int32_t gear = 0;
  bool neutralGear = false;
  bool semiAutomaticGear = false;
  bool changingGear = false;
  float rpm = 0;         // engine speed, from wheel speed and gear
  float speedKmh = 0;    // signed along the car's forward axis
  // Tuning (data, not code): see the car prefabs.
  float maxEngineTorque = 380;
  float maxBrakeTorque = 3000;
  float maxSteerAngle = 38;   // degrees
  float minEngineRPM = 900, maxEngineRPM = 7200;
  float wheelRadius = 0.34f;
  float wheelBase = 2.6f, track = 1.55f;
  bool drift = false;         // rear grip breaks away under handbrake and throttle
  std::vector<float> gearRatios{3.2f, 2.1f, 1.5f, 1.15f, 0.92f, 0.76f};
  float reverseRatio = 3.4f, finalDrive = 3.6f;

  // Starts the gear change sequence of the car toward `target` (-1 reverse, 0 first).
  void ChangeGear(int32_t target);
  Task GearChange(int32_t target);

  // The control state this car follows (the world's, unless a test gives another).
  ControlState* input = nullptr;

  void Start() override;
  void Update() override;
  static void Describe(TypeBuilder<CarController>& t);

  void* engineSide = nullptr;  // the Bullet vehicle; owned by the vehicle system
};

// The world's one control state, filled by every input source.
ControlState& Controls(World& w);

// An on-screen driving control with a pressed state.
class ControlButton final : public Component {
 public:
  std::string role;  // throttle, brake, handbrake, left, right, race
  bool pressed = false;
  static void Describe(TypeBuilder<ControlButton>& t);
};

// A wheel that turns with a drag and returns to the middle when let go.
class SteeringWheel final : public Behaviour {
 public:
  float angle = 0;          // degrees, -maxAngle..maxAngle
  float maxAngle = 450;
  float returnSpeed = 720;  // degrees per second back to the middle
  bool dragging = false;
  float output() const { return maxAngle > 0 ? angle / maxAngle : 0; }
  void Update() override;
  static void Describe(TypeBuilder<SteeringWheel>& t);
};

// The canvas of the on-screen controls: which scheme shows.
class MobileControls final : public Behaviour {
 public:
  int32_t scheme = 0;  // 0 touch buttons, 1 tilt, 2 steering wheel, 3 joystick
  ObjRef touchButtons, tilt, steeringWheel, joystick;  // the groups of each scheme
  void SelectScheme(int32_t s);
  void Start() override;
  static void Describe(TypeBuilder<MobileControls>& t);
};

// The three-position gear selector (value 0 drive .. 1 reverse), with the
// game's additions: sounds and the process-wide reverse flag.
class GearSelector final : public Behaviour {
 public:
  static bool reverse;
  float value = 0;
  int32_t gearDirection = 0;  // 0 drive, 1 neutral, 2 reverse
  Ref<AudioSource> ReverseSound;
  Ref<AudioSource> GearShifSound;
  void SetValue(float v);  // what a drag or a key does; runs the rules on a change
  void OnValueChanged();
  static void Describe(TypeBuilder<GearSelector>& t);
};

// Third-person chase camera.
class ChaseCamera final : public Behaviour {
 public:
  float orbitX = 0, orbitY = 0;  // degrees about vertical, degrees of tilt
  float TPSRotationDamping = 0.7f;
  float distance = 6.5f, height = 2.2f;
  ObjRef target;  // the car; empty follows the active "Player"
  void Update() override;
  static void Describe(TypeBuilder<ChaseCamera>& t);
};

void RegisterVehicleTypes(Registry& r);

}  // namespace eng
