#include "platform/vehicle/vehicle.h"

#include <cmath>

namespace eng {

bool VehicleSettings::automaticGear = true;
bool GearSelector::reverse = false;

void VehicleSettings::Describe(TypeBuilder<VehicleSettings>& t) {
  t.Static("automaticGear", &VehicleSettings::automaticGear);
}

ControlState& Controls(World& w) {
  // One per world; worlds are few and long-lived.
  static std::vector<std::pair<World*, std::unique_ptr<ControlState>>> states;
  for (auto& [k, v] : states)
    if (k == &w) return *v;
  states.emplace_back(&w, std::make_unique<ControlState>());
  return *states.back().second;
}

void CarController::ChangeGear(int32_t target) { StartSequence(GearChange(target), "GearChange"); }

Task CarController::GearChange(int32_t target) {
  changingGear = true;
  co_await WaitSeconds(0.2);
  gear = target;
  changingGear = false;
}

void CarController::Start() {}
void CarController::Update() {}

void CarController::Describe(TypeBuilder<CarController>& t) {
  t.Field("gear", &CarController::gear).Field("neutralGear", &CarController::neutralGear)
      .Field("semiAutomaticGear", &CarController::semiAutomaticGear).Field("rpm", &CarController::rpm)
      .Field("speedKmh", &CarController::speedKmh).Field("maxEngineTorque", &CarController::maxEngineTorque)
      .Field("maxBrakeTorque", &CarController::maxBrakeTorque).Field("maxSteerAngle", &CarController::maxSteerAngle)
      .Field("drift", &CarController::drift).Op("ChangeGear", &CarController::ChangeGear);
}

void ControlButton::Describe(TypeBuilder<ControlButton>& t) {
  t.Field("role", &ControlButton::role).Field("pressed", &ControlButton::pressed);
}

void SteeringWheel::Update() {
  if (dragging) return;
  float step = returnSpeed * time().unscaledDeltaTime;
  angle = std::fabs(angle) <= step ? 0 : angle - std::copysign(step, angle);
}

void SteeringWheel::Describe(TypeBuilder<SteeringWheel>& t) {
  t.Field("angle", &SteeringWheel::angle).Field("maxAngle", &SteeringWheel::maxAngle);
}

void MobileControls::SelectScheme(int32_t s) {
  scheme = s;
  if (auto* o = touchButtons.get()) o->SetActive(s == 0);
  if (auto* o = tilt.get()) o->SetActive(s == 1);
  if (auto* o = steeringWheel.get()) o->SetActive(s == 2);
  if (auto* o = joystick.get()) o->SetActive(s == 3);
}

void MobileControls::Start() { SelectScheme(scheme); }

void MobileControls::Describe(TypeBuilder<MobileControls>& t) {
  t.Field("scheme", &MobileControls::scheme).Field("touchButtons", &MobileControls::touchButtons)
      .Field("tilt", &MobileControls::tilt).Field("steeringWheel", &MobileControls::steeringWheel)
      .Field("joystick", &MobileControls::joystick).Op("SelectScheme", &MobileControls::SelectScheme);
}

void GearSelector::SetValue(float v) {
  if (v == value) return;
  value = v;
  OnValueChanged();
}

void GearSelector::OnValueChanged() {}

void GearSelector::Describe(TypeBuilder<GearSelector>& t) {
  t.Static("reverse", &GearSelector::reverse).Field("value", &GearSelector::value)
      .Field("gearDirection", &GearSelector::gearDirection).Field("ReverseSound", &GearSelector::ReverseSound)
      .Field("GearShifSound", &GearSelector::GearShifSound);
}

void ChaseCamera::Update() {}

void ChaseCamera::Describe(TypeBuilder<ChaseCamera>& t) {
  t.Field("orbitX", &ChaseCamera::orbitX).Field("orbitY", &ChaseCamera::orbitY)
      .Field("TPSRotationDamping", &ChaseCamera::TPSRotationDamping).Field("distance", &ChaseCamera::distance)
      .Field("height", &ChaseCamera::height).Field("target", &ChaseCamera::target);
}

void RegisterVehicleTypes(Registry& r) {
  r.Register<VehicleSettings>("VehicleSettings");
  r.Register<CarController>("CarController");
  r.Register<ControlButton>("ControlButton");
  r.Register<SteeringWheel>("SteeringWheel");
  r.Register<MobileControls>("MobileControls");
  r.Register<GearSelector>("GearSelector");
  r.Register<ChaseCamera>("ChaseCamera");
}

}  // namespace eng
