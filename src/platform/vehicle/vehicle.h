#pragma once
// The vehicle package: a car controller on btRaycastVehicle, its gearbox and
// engine, the chase camera, and the on-screen driving controls.
//
// Input: every source (touch controls, keyboard, game pad, the console's
// `drive`, the autopilot) writes its own slot, InputSlot(world, source);
// before the physics of each frame the slots are merged into Controls(world)
// (throttle and brake the largest, steering the sum, clamped; handbrake any).
// The on-screen controls fill the Touch slot themselves. Cars tagged "Player"
// follow Controls(world); other cars sit idle unless given `input`.
//
// Axes: the car's forward is +Z, its right +X, up +Y; steer +1 turns right.
//
// For the autopilot: the car's pose is its object's position()/rotation(),
// its speed CarController::speedKmh (signed, forward positive) and its
// velocity the RigidBody's `velocity`; eng::Physics(world) answers raycasts
// and box overlaps (platform/physics/physics.h).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace eng {

class CarController;
class ChaseCamera;
class GearSelector;

// Plain input: what a player, a test or the autopilot asks of the car.
struct ControlState {
  float throttle = 0;  // 0..1
  float brake = 0;     // 0..1
  float steer = 0;     // -1 left .. 1 right
  bool handbrake = false;
};

enum class InputSource { Console, Touch, Keyboard, Gamepad, Autopilot, kCount };

// The world's merged control state, what the player's car reads.
ControlState& Controls(World& w);
// One source's own state; held until that source writes it again.
ControlState& InputSlot(World& w, InputSource s);

// Process-wide settings of the package.
class VehicleSettings final : public Component {
 public:
  static bool automaticGear;  // the package shifts by itself
  // steerResponse, how quickly the wheels follow the steering, is the
  // player's: Tuning().steerResponse (platform/engine/tuning.h).
  static void Describe(TypeBuilder<VehicleSettings>& t);
};

// Where a game adapts the package. One process-wide instance, installed by
// the game when it registers its types; the package calls it at these points.
class VehicleHooks {
 public:
  virtual ~VehicleHooks() = default;
  virtual void CarStarted(CarController&) {}
  // At the start of each of the car's frame updates, before its gearbox.
  virtual void CarUpdated(CarController&) {}
  // In each third-person update, after a change of driving direction has
  // been handled and before the camera is placed.
  virtual void ChaseCameraUpdated(ChaseCamera&, CarController*) {}
  virtual void GearSelectorChanged(GearSelector&) {}
};
void SetVehicleHooks(VehicleHooks* h);
VehicleHooks* GetVehicleHooks();

class CarController : public Behaviour {
 public:
  // Gears: -1 reverse, 0..5 forward; neutralGear overrides.
  int32_t gear = 0;
  bool neutralGear = false;
  bool semiAutomaticGear = false;  // the selector picks the direction; brake never engages reverse
  bool changingGear = false;
  float rpm = 0;       // engine speed, from wheel speed and gear
  float speedKmh = 0;  // signed along the car's forward axis, against the ground under it

  // Tuning (data, not code): see the car prefabs.
  float maxEngineTorque = 260;   // newton metres at the peak of the curve
  float maxBrakeTorque = 3000;   // per wheel
  float handbrakeTorque = 4000;  // per rear wheel
  float maxSteerAngle = 38;      // degrees, at parking speed
  float highSpeedSteerAngle = 10;
  float highSpeedKmh = 120;  // where the steering has narrowed to highSpeedSteerAngle
  float steerSpeed = 160;    // degrees per second at the wheels
  float minEngineRPM = 900, maxEngineRPM = 7200;
  float shiftUpRPM = 6300, shiftDownRPM = 2600;  // automatic gearbox
  float gearShiftTime = 0.2f;                    // seconds of game time a gear change takes
  float wheelRadius = 0.34f;
  float wheelBase = 2.6f, track = 1.55f;  // wheel places when `wheels` is empty
  float suspensionRestLength = 0.3f;
  float suspensionStiffness = 35;  // per unit of the car's mass
  float suspensionCompression = 4.4f, suspensionRelaxation = 5.3f;
  float frictionSlip = 2.2f;  // tyre grip
  float rollInfluence = 0.05f;
  float holdSpeedKmh = 2.5f;  // below this, with no throttle, the brakes hold the car
  float maxReverseKmh = 30;   // the engine stops pushing backwards beyond this
  bool rearWheelDrive = true;
  bool drift = false;          // rear grip breaks away under handbrake and throttle
  float driftRearGrip = 0.3f;  // the rear grip left then, as a share
  std::vector<float> gearRatios{3.2f, 2.1f, 1.5f, 1.15f, 0.92f, 0.76f};
  float reverseRatio = 3.4f, finalDrive = 3.9f;
  // The wheels' objects, front left, front right, rear left, rear right: they
  // place the wheels (their starting local position is the wheel's centre
  // with the suspension at rest length) and follow them (steer, spin, travel).
  std::vector<ObjRef> wheels;

  // What the car did in the last step, for cameras, sounds and tests.
  float throttleInput = 0, brakeInput = 0, steerInput = 0;
  bool handbrakeInput = false;
  float steerAngle = 0;  // degrees at the front wheels
  int32_t wheelsOnGround = 0;
  // The reverse flag was already up when this car started: left over from an
  // earlier level, so it does not make this one's car read as reversing.
  bool reverseFlagCarried = false;

  // Starts the gear change sequence of the car toward `target` (-1 reverse, 0 first).
  void ChangeGear(int32_t target);
  Task GearChange(int32_t target);
  void ShiftUp();
  void ShiftDown();
  int32_t topGear() const { return static_cast<int32_t>(gearRatios.size()) - 1; }
  float GearRatio(int32_t g) const;
  // Engine torque at `engineRpm` with full throttle, newton metres.
  float TorqueAt(float engineRpm) const;

  // The control state this car follows: this when set, else the world's for
  // a car tagged "Player", else none.
  ControlState* input = nullptr;
  const ControlState* CurrentInput();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void Describe(TypeBuilder<CarController>& t);

  void* engineSide = nullptr;  // the Bullet vehicle; owned by the vehicle system

 private:
  uint32_t gearToken_ = 0;
};

// An on-screen driving control with a pressed state.
class ControlButton final : public Component {
 public:
  std::string role;  // throttle, brake, handbrake, left, right, race (held throttle)
  bool pressed = false;
  ObjRef car;  // the one car this control drives (a rival's own pedal); empty: the player's controls
  void Press() { pressed = true; }
  void Release() { pressed = false; }
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<ControlButton>& t);
};

// A wheel that turns with a drag and returns to the middle when let go.
class SteeringWheel final : public Behaviour {
 public:
  float angle = 0;  // degrees, -maxAngle..maxAngle, positive to the right
  float maxAngle = 450;
  float returnSpeed = 720;  // degrees per second back to the middle
  bool dragging = false;
  float output() const { return maxAngle > 0 ? angle / maxAngle : 0; }
  void BeginDrag() { dragging = true; }
  void DragBy(float degrees);
  void EndDrag() { dragging = false; }
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  static void Describe(TypeBuilder<SteeringWheel>& t);
};

// A thumb stick: x steers, y forward throttles and back brakes.
class Joystick final : public Component {
 public:
  float x = 0, y = 0;  // -1..1
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<Joystick>& t);
};

// The canvas of the on-screen controls: which scheme shows.
class MobileControls final : public Behaviour {
 public:
  int32_t scheme = 0;                                  // 0 touch buttons, 1 tilt, 2 steering wheel, 3 joystick
  ObjRef touchButtons, tilt, steeringWheel, joystick;  // the groups of each scheme
  float tiltSteer = 0;                                 // the device's tilt as steering, -1..1 (scheme 1)
  void SelectScheme(int32_t s);
  void OnEnable() override;
  void OnDisable() override;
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
  void SetValue(float v);         // what a drag or a key does; runs the rules on a change
  void Select(int32_t position);  // 0 drive, 1 neutral, 2 reverse
  void OnValueChanged();
  void Start() override;
  void Update() override;  // a value written from outside (console) counts as a move
  static void Describe(TypeBuilder<GearSelector>& t);

 private:
  float applied_ = 0;
};

// The car goes backwards: in a reverse gear (the automatic box on the brake,
// a lever at R) or with the reverse flag up, however it was raised in this
// level (the lever, the console); a flag carried from an earlier level does
// not count, as that level's lever is gone and this one's stands at D. What
// the lever lights, the camera and the aids follow.
bool Reversing(const CarController* c);

// Third-person chase camera.
class ChaseCamera final : public Behaviour {
 public:
  float orbitX = 0, orbitY = 0;  // degrees about vertical, degrees of tilt
  float TPSRotationDamping = 0.7f;
  float distance = 6.5f, height = 2.2f;
  float pitch = 12;          // degrees the view looks down at orbitY 0
  float lookAhead = 0;       // metres ahead of the car the view aims, moving the car off the screen's centre
  float orbitSpeed = 0.25f;  // degrees per pixel of drag
  ObjRef target;             // the car; empty follows the active "Player"
  int32_t direction = 1;     // the car's driving direction: 1 forward, -1 backward
  void Orbit(float dxPixels, float dyPixels);  // a drag on the screen
  void ResetOrbit();
  CarController* Car() const;
  void Update() override;
  static void Describe(TypeBuilder<ChaseCamera>& t);

 private:
  float yaw_ = 0;
  bool placed_ = false;
};

void RegisterVehicleTypes(Registry& r);

// The world part that drives cars in the physics steps and gathers input.
class VehicleSystem;

}  // namespace eng
