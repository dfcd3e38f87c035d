/*
 * Runs the frame-by-frame side of driving: automatic gear changes, the engine's torque curve, the
 * on-screen controls, the gear selector and the chase camera. Cars and controls announce
 * themselves to the world's VehicleSystem, which holds the input state; a world without one gets
 * its own fallback state here. Each car update reads the merged input and the car's rpm and speed,
 * and may start a timed gear change that sets the gear later. The camera follows the speed's sign
 * to choose its side of the car. One hooks pointer and two static flags are shared by all worlds
 * in the process.
 */
#include "platform/vehicle/vehicle.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/tuning.h"
#include "platform/vehicle/vehicle_system.h"

namespace eng {

bool VehicleSettings::automaticGear = true;
// Process-wide, so it outlives the car and the level in which it was raised;
// CarController::reverseFlagCarried exists to tell such a leftover from a fresh raise.
bool GearSelector::reverse = false;

namespace {

// Not owned. Null means no game is hooked in, so each call through it tests it first.
VehicleHooks* g_hooks = nullptr;

VehicleSystem* SystemOf(World& w) { return w.FindSystem<VehicleSystem>(); }

// Worlds without the vehicle part (bare test worlds) keep their state here.
struct LooseInput {
  ControlState merged;
  ControlState slots[static_cast<int>(InputSource::kCount)];
};
// Finds the world's state by its address, or creates it on first use. Callers keep references into
// the state, so each one sits behind a unique_ptr: the vector may move its pointers as it grows,
// but the states stay put.
LooseInput& Loose(World& w) {
  static std::vector<std::pair<World*, std::unique_ptr<LooseInput>>> states;
  for (auto& [k, v] : states)
    if (k == &w) return *v;
  states.emplace_back(&w, std::make_unique<LooseInput>());
  return *states.back().second;
}

// Brings an angle into -180 up to, but not including, 180. The second step is needed because fmod
// keeps the sign of its input: -190 gives -10, then 350, and ends as 170. 190 ends as -170, and
// 180 itself as -180.
float WrapAngle(float deg) {
  deg = std::fmod(deg + 180.0f, 360.0f);
  if (deg < 0) deg += 360.0f;
  return deg - 180.0f;
}

}  // namespace

void SetVehicleHooks(VehicleHooks* h) { g_hooks = h; }
VehicleHooks* GetVehicleHooks() { return g_hooks; }

ControlState& Controls(World& w) {
  if (auto* s = SystemOf(w)) return s->controls;
  return Loose(w).merged;
}

ControlState& InputSlot(World& w, InputSource src) {
  // An out-of-range source lands on the nearest real slot instead of outside the array; kCount
  // itself gives the last one.
  int i = std::clamp(static_cast<int>(src), 0, static_cast<int>(InputSource::kCount) - 1);
  if (auto* s = SystemOf(w)) return s->slots[i];
  return Loose(w).slots[i];
}

void VehicleSettings::Describe(TypeBuilder<VehicleSettings>& t) {
  // steerResponse is bound by address to the shared tuning object, so there is no second copy to
  // keep in step.
  t.Static("automaticGear", &VehicleSettings::automaticGear).Static("steerResponse", &Tuning().steerResponse);
}

// ---- car controller ---------------------------------------------------------

float CarController::GearRatio(int32_t g) const {
  // Any negative gear uses the reverse ratio, and a gear above the top one uses the top ratio.
  if (g < 0) return reverseRatio;
  if (gearRatios.empty()) return 1;
  return gearRatios[static_cast<size_t>(std::min(g, topGear()))];
}

// Interpolates linearly between the curve's points. With the defaults, 3600 of 7200 rpm is x =
// 0.5, a third of the way from 0.45 to 0.6, so the share is about 0.967 and the torque about 251
// newton metres. At or below zero rpm it is still 0.55 of the peak.
float CarController::TorqueAt(float engineRpm) const {
  // A petrol engine's curve as shares of the peak, over the rev range.
  static const float kCurve[][2] = {{0.0f, 0.55f}, {0.2f, 0.75f}, {0.45f, 0.95f},
                                    {0.6f, 1.0f},  {0.8f, 0.92f}, {1.0f, 0.72f}};
  // The floor of 1 keeps a zero or negative maxEngineRPM from dividing by zero or turning the
  // curve round.
  float x = std::clamp(engineRpm / std::max(maxEngineRPM, 1.0f), 0.0f, 1.0f);
  for (size_t i = 1; i < std::size(kCurve); ++i)
    if (x <= kCurve[i][0]) {
      float t = (x - kCurve[i - 1][0]) / (kCurve[i][0] - kCurve[i - 1][0]);
      return maxEngineTorque * (kCurve[i - 1][1] + t * (kCurve[i][1] - kCurve[i - 1][1]));
    }
  return maxEngineTorque * kCurve[std::size(kCurve) - 1][1];
}

const ControlState* CarController::CurrentInput() {
  if (input) return input;
  if (object().CompareTag("Player")) return &Controls(world());
  return nullptr;
}

void CarController::ChangeGear(int32_t target) {
  target = std::clamp(target, -1, topGear());
  StartSequence(GearChange(target), "GearChange");
}

Task CarController::GearChange(int32_t target) {
  // The latest change wins when several overlap.
  uint32_t token = ++gearToken_;
  changingGear = true;
  co_await WaitSeconds(gearShiftTime);
  // A superseded sequence leaves both gear and changingGear alone, because the newer one is still
  // waiting. With a 0.2 s shift, a change to gear 2 at 0 s and one to gear 3 at 0.1 s: the first
  // wakes at 0.2 s and leaves, the second sets gear 3 at 0.3 s.
  if (token != gearToken_) co_return;
  gear = target;
  changingGear = false;
}

// Counts from the engaged gear, which moves only when a change completes, so two calls during one
// shift ask for the same gear. Does nothing in top gear.
void CarController::ShiftUp() {
  if (gear < topGear()) ChangeGear(gear + 1);
}
void CarController::ShiftDown() {
  if (gear > -1) ChangeGear(gear - 1);
}

void CarController::Awake() {
  if (auto* s = SystemOf(world())) s->AddCar(*this);
}

void CarController::OnDestroy() {
  if (auto* s = SystemOf(world())) s->RemoveCar(*this);
}

void CarController::Start() {
  rpm = std::max(rpm, minEngineRPM);
  // Recorded before the hook runs, so a hook that asks Reversing() already gets this car's answer.
  reverseFlagCarried = GearSelector::reverse;
  if (g_hooks) g_hooks->CarStarted(*this);
}

void CarController::Update() {
  if (!GearSelector::reverse) reverseFlagCarried = false;  // lowered once, a later raise is this level's
  if (g_hooks) g_hooks->CarUpdated(*this);
  // A gear change interrupted by deactivation leaves the flag up.
  if (changingGear && world().RunningSequences(this) == 0) changingGear = false;
  // Leaving while a change is under way keeps the automatic from asking again every frame, which
  // would renew the token and put the change off each time.
  if (!VehicleSettings::automaticGear || changingGear) return;
  const ControlState* in = CurrentInput();
  // A car with no input counts as having both pedals up, so it can shift down but never up or
  // between drive and reverse.
  float thr = in ? in->throttle : 0, brk = in ? in->brake : 0;
  if (!semiAutomaticGear) {
    // Held brake at a standstill selects reverse; throttle selects drive again.
    if (gear >= 0 && brk > 0.1f && thr < 0.05f && std::fabs(speedKmh) < 1.0f) {
      ChangeGear(-1);
      return;
    }
    // A car still rolling backwards at 1 km/h or more stays in reverse until it has slowed down.
    if (gear < 0 && thr > 0.1f && brk < 0.05f && speedKmh > -1.0f) {
      ChangeGear(0);
      return;
    }
  }
  if (gear < 0 || neutralGear) return;
  // One gear at a time. The thresholds must lie far enough apart that a shift does not trigger its
  // opposite: at the same wheel speed, 6300 rpm in first (3.2) becomes about 4130 in second (2.1),
  // well above the 2600 that shifts down.
  if (rpm > shiftUpRPM && gear < topGear() && thr > 0.05f) ChangeGear(gear + 1);
  else if (rpm < shiftDownRPM && gear > 0) ChangeGear(gear - 1);
}

// The input pointer, engineSide and reverseFlagCarried are not registered here; they are links and
// state set while running, not data.
void CarController::Describe(TypeBuilder<CarController>& t) {
  t.Field("gear", &CarController::gear)
      .Field("neutralGear", &CarController::neutralGear)
      .Field("semiAutomaticGear", &CarController::semiAutomaticGear)
      .Field("changingGear", &CarController::changingGear)
      .Field("rpm", &CarController::rpm)
      .Field("speedKmh", &CarController::speedKmh)
      .Field("maxEngineTorque", &CarController::maxEngineTorque)
      .Field("maxBrakeTorque", &CarController::maxBrakeTorque)
      .Field("handbrakeTorque", &CarController::handbrakeTorque)
      .Field("maxSteerAngle", &CarController::maxSteerAngle)
      .Field("highSpeedSteerAngle", &CarController::highSpeedSteerAngle)
      .Field("highSpeedKmh", &CarController::highSpeedKmh)
      .Field("steerSpeed", &CarController::steerSpeed)
      .Field("minEngineRPM", &CarController::minEngineRPM)
      .Field("maxEngineRPM", &CarController::maxEngineRPM)
      .Field("shiftUpRPM", &CarController::shiftUpRPM)
      .Field("shiftDownRPM", &CarController::shiftDownRPM)
      .Field("gearShiftTime", &CarController::gearShiftTime)
      .Field("wheelRadius", &CarController::wheelRadius)
      .Field("wheelBase", &CarController::wheelBase)
      .Field("track", &CarController::track)
      .Field("suspensionRestLength", &CarController::suspensionRestLength)
      .Field("suspensionStiffness", &CarController::suspensionStiffness)
      .Field("suspensionCompression", &CarController::suspensionCompression)
      .Field("suspensionRelaxation", &CarController::suspensionRelaxation)
      .Field("frictionSlip", &CarController::frictionSlip)
      .Field("rollInfluence", &CarController::rollInfluence)
      .Field("holdSpeedKmh", &CarController::holdSpeedKmh)
      .Field("maxReverseKmh", &CarController::maxReverseKmh)
      .Field("rearWheelDrive", &CarController::rearWheelDrive)
      .Field("drift", &CarController::drift)
      .Field("driftRearGrip", &CarController::driftRearGrip)
      .Field("gearRatios", &CarController::gearRatios)
      .Field("reverseRatio", &CarController::reverseRatio)
      .Field("finalDrive", &CarController::finalDrive)
      .Field("wheels", &CarController::wheels)
      .Field("throttleInput", &CarController::throttleInput)
      .Field("brakeInput", &CarController::brakeInput)
      .Field("steerInput", &CarController::steerInput)
      .Field("handbrakeInput", &CarController::handbrakeInput)
      .Field("steerAngle", &CarController::steerAngle)
      .Field("wheelsOnGround", &CarController::wheelsOnGround)
      .Op("ChangeGear", &CarController::ChangeGear)
      .Op("ShiftUp", &CarController::ShiftUp)
      .Op("ShiftDown", &CarController::ShiftDown);
}

// ---- on-screen controls -------------------------------------------------------

namespace {
void ControlLive(Component& c, bool live) {
  if (auto* s = SystemOf(c.world())) s->ControlChanged(c, live);
}
}  // namespace

void ControlButton::OnEnable() { ControlLive(*this, true); }
void ControlButton::OnDisable() { ControlLive(*this, false); }

void ControlButton::Describe(TypeBuilder<ControlButton>& t) {
  t.Field("role", &ControlButton::role)
      .Field("pressed", &ControlButton::pressed)
      .Field("car", &ControlButton::car)
      .Op("Press", &ControlButton::Press)
      .Op("Release", &ControlButton::Release);
}

// Turning past the stop is dropped, not stored, so a drag back moves the wheel at once. maxAngle
// must not be negative, since clamp needs its bounds in order.
void SteeringWheel::DragBy(float degrees) { angle = std::clamp(angle + degrees, -maxAngle, maxAngle); }
void SteeringWheel::OnEnable() { ControlLive(*this, true); }
void SteeringWheel::OnDisable() {
  ControlLive(*this, false);
  // Without this, a drag cut short by hiding the wheel would keep Update from returning it to the
  // middle once it shows again.
  dragging = false;
}

void SteeringWheel::Update() {
  if (dragging) return;
  float step = returnSpeed * time().unscaledDeltaTime;
  // The last step lands exactly on zero instead of swinging past it. At 720 degrees per second and
  // 60 frames per second a step is 12 degrees, so 20 goes to 8 and then to 0.
  angle = std::fabs(angle) <= step ? 0 : angle - std::copysign(step, angle);
}

void SteeringWheel::Describe(TypeBuilder<SteeringWheel>& t) {
  t.Field("angle", &SteeringWheel::angle)
      .Field("maxAngle", &SteeringWheel::maxAngle)
      .Field("returnSpeed", &SteeringWheel::returnSpeed)
      .Field("dragging", &SteeringWheel::dragging)
      .Op("BeginDrag", &SteeringWheel::BeginDrag)
      .Op("EndDrag", &SteeringWheel::EndDrag);
}

void Joystick::OnEnable() { ControlLive(*this, true); }
void Joystick::OnDisable() { ControlLive(*this, false); }
void Joystick::Describe(TypeBuilder<Joystick>& t) { t.Field("x", &Joystick::x).Field("y", &Joystick::y); }

// At most one group is shown, and unset groups are skipped. A number outside 0 to 3 is stored as
// it is and hides them all.
void MobileControls::SelectScheme(int32_t s) {
  scheme = s;
  if (auto* o = touchButtons.get()) o->SetActive(s == 0);
  if (auto* o = tilt.get()) o->SetActive(s == 1);
  if (auto* o = steeringWheel.get()) o->SetActive(s == 2);
  if (auto* o = joystick.get()) o->SetActive(s == 3);
}

void MobileControls::OnEnable() { ControlLive(*this, true); }
void MobileControls::OnDisable() { ControlLive(*this, false); }
void MobileControls::Start() { SelectScheme(scheme); }

void MobileControls::Describe(TypeBuilder<MobileControls>& t) {
  t.Field("scheme", &MobileControls::scheme)
      .Field("touchButtons", &MobileControls::touchButtons)
      .Field("tilt", &MobileControls::tilt)
      .Field("steeringWheel", &MobileControls::steeringWheel)
      .Field("joystick", &MobileControls::joystick)
      .Field("tiltSteer", &MobileControls::tiltSteer)
      .Op("SelectScheme", &MobileControls::SelectScheme);
}

// ---- gear selector ------------------------------------------------------------

void GearSelector::SetValue(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  // Both tests are needed: if value was written directly and Update has not seen it yet, v may
  // equal value while the rules have still to run.
  if (v == value && v == applied_) return;
  value = v;
  OnValueChanged();
}

void GearSelector::Select(int32_t position) { SetValue(std::clamp(position, 0, 2) * 0.5f); }

void GearSelector::OnValueChanged() {
  // Set before the hook, so a hook that calls SetValue with the same value returns at once instead
  // of recursing.
  applied_ = value;
  if (g_hooks) g_hooks->GearSelectorChanged(*this);
}

// The starting position counts as already applied, so the first Update does not take it for a
// move.
void GearSelector::Start() { applied_ = value; }

// Without a car only the raw flag counts. A car in gear 0 that started with the flag up reads as
// forward until its Update has seen the flag down; a raise after that reads as reversing.
bool Reversing(const CarController* c) {
  if (!c) return GearSelector::reverse;
  return c->gear < 0 || (GearSelector::reverse && !c->reverseFlagCarried);
}

void GearSelector::Update() {
  if (value != applied_) {
    value = std::clamp(value, 0.0f, 1.0f);
    OnValueChanged();
  }
}

void GearSelector::Describe(TypeBuilder<GearSelector>& t) {
  t.Static("reverse", &GearSelector::reverse)
      .Field("value", &GearSelector::value)
      .Field("gearDirection", &GearSelector::gearDirection)
      .Field("ReverseSound", &GearSelector::ReverseSound)
      .Field("GearShifSound", &GearSelector::GearShifSound)
      .Op("Select", &GearSelector::Select);
}

// ---- chase camera -------------------------------------------------------------

CarController* ChaseCamera::Car() const {
  // A target that is set but has no car above it gives null; the tagged player is not tried
  // instead.
  if (Object* t = target.get()) return t->GetInParent<CarController>();
  if (Object* p = world().FindWithTag("Player")) return p->GetInParent<CarController>();
  return nullptr;
}

void ChaseCamera::Orbit(float dx, float dy) {
  orbitX = WrapAngle(orbitX + dx * orbitSpeed);
  // With the default pitch of 12 the limits keep the view's tilt between -18 and 72 degrees, short
  // of straight down.
  orbitY = std::clamp(orbitY + dy * orbitSpeed, -30.0f, 60.0f);
}

void ChaseCamera::ResetOrbit() { orbitX = orbitY = 0; }

void ChaseCamera::Update() {
  CarController* car = Car();
  Object* t = target.get();
  if (!t && car) t = &car->object();
  if (!t) return;
  Vec3 fwd = t->forward();
  float carYaw = std::atan2(fwd.x, fwd.z) * kRad2Deg;

  // A change of driving direction turns the view round and drops the orbit.
  if (car) {
    // Between -3 and 3 km/h the old direction stands, so a car creeping or rocking about zero does
    // not flip the view back and forth.
    int32_t dir = car->speedKmh > 3.0f ? 1 : car->speedKmh < -3.0f ? -1 : direction;
    if (dir != direction) {
      direction = dir;
      orbitX = orbitY = 0;
      // Jumps to the new side at once; left to the damping below, the camera would sweep half a
      // circle round the car.
      yaw_ = carYaw + (direction < 0 ? 180.0f : 0.0f);
    }
  }
  if (g_hooks) g_hooks->ChaseCameraUpdated(*this, car);

  // Worked out after the hook, so changes it makes to orbitX or direction count in this same
  // frame.
  float want = carYaw + (direction < 0 ? 180.0f : 0.0f) + orbitX;
  if (!placed_) {
    yaw_ = want;
    placed_ = true;
  } else {
    // Exponential smoothing makes the turn independent of frame rate. The default 0.7 gives a rate
    // of 3.5 per second: about 5.7% of the gap in a 1/60 s frame and 97% in a second. Zero or
    // negative damping holds the yaw still.
    float k = 1.0f - std::exp(-std::max(TPSRotationDamping, 0.0f) * 5.0f * time().deltaTime);
    // Wrapping the difference takes the short way round: from -170 to 170 it turns -20 degrees,
    // not 340.
    yaw_ += WrapAngle(want - yaw_) * k;
  }
  Quat rot = Quat::Euler({pitch + orbitY, yaw_, 0});
  Vec3 pivot = t->position() + Vec3{0, 1.0f, 0} + fwd * lookAhead;
  // The camera backs off from a pivot 1 m above the target and is then raised by the rest of
  // height. That lift takes it off the line of rot, so the rotation is worked out afresh towards
  // the pivot below.
  Vec3 pos = pivot - rot * Vec3{0, 0, distance} + Vec3{0, height - 1.0f, 0};
  object().SetPosition(pos);
  object().SetRotation(Quat::LookRotation(pivot - pos));
}

void ChaseCamera::Describe(TypeBuilder<ChaseCamera>& t) {
  t.Field("orbitX", &ChaseCamera::orbitX)
      .Field("orbitY", &ChaseCamera::orbitY)
      .Field("TPSRotationDamping", &ChaseCamera::TPSRotationDamping)
      .Field("distance", &ChaseCamera::distance)
      .Field("height", &ChaseCamera::height)
      .Field("pitch", &ChaseCamera::pitch)
      .Field("lookAhead", &ChaseCamera::lookAhead)
      .Field("orbitSpeed", &ChaseCamera::orbitSpeed)
      .Field("target", &ChaseCamera::target)
      .Field("direction", &ChaseCamera::direction)
      .Op("ResetOrbit", &ChaseCamera::ResetOrbit);
}

// Each component type of the package is entered under its own class name; a new one needs its line
// here as well as its Describe.
void RegisterVehicleTypes(Registry& r) {
  r.Register<VehicleSettings>("VehicleSettings");
  r.Register<CarController>("CarController");
  r.Register<ControlButton>("ControlButton");
  r.Register<SteeringWheel>("SteeringWheel");
  r.Register<Joystick>("Joystick");
  r.Register<MobileControls>("MobileControls");
  r.Register<GearSelector>("GearSelector");
  r.Register<ChaseCamera>("ChaseCamera");
}

}  // namespace eng
