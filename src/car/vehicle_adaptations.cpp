#include "car/vehicle_adaptations.h"

#include <cmath>

#include "platform/engine/registry.h"
#include "progress/keys.h"
#include "progress/modes.h"

namespace car {

namespace {

constexpr float kShiftRpm = 6800;
constexpr int32_t kLastShiftFrom = 4;

constexpr float kReverseRise = 1.6f, kReverseTilt = 12;  // metres, degrees

// The game's side of the package.
class GameVehicleHooks final : public eng::VehicleHooks {
 public:
  // Every car start switches the automatic box back on, except in a drift level.
  void CarStarted(eng::CarController& c) override {
    const bool drift = DrivingDrift(c);
    if (!drift) eng::VehicleSettings::automaticGear = true;
    // The player's car slides under handbrake and throttle in the drift levels only.
    if (c.object().CompareTag("Player")) c.drift = drift;
  }
  // Drift levels drive with manual gears.
  void CarUpdated(eng::CarController& c) override {
    if (DrivingDrift(c)) eng::VehicleSettings::automaticGear = false;
  }
  void ChaseCameraUpdated(eng::ChaseCamera& cam, eng::CarController* c) override {
    if (!c) return;
    if (!DrivingDrift(cam)) {
      // Reversing, the view rises and looks down more, so the guides behind
      // the car show over its roof instead of under it.
      if (raised_.cam.get() != &cam.object()) raised_ = {eng::ObjRef(&cam.object()), cam.height, cam.pitch};
      const bool back = eng::Reversing(c);
      cam.height = raised_.height + (back ? kReverseRise : 0);
      cam.pitch = raised_.pitch + (back ? kReverseTilt : 0);
      return;
    }
    cam.orbitX = kDriftOrbitOther;
    for (const DriftView& v : kDriftViews)
      if (v.gear == c->gear) cam.orbitX = v.orbitX;
    cam.orbitY = kDriftOrbitY;
    cam.distance = kDriftDistance;
    cam.lookAhead = kDriftLookAhead;
    if (c->gear == 2) cam.TPSRotationDamping = 0.3f;
  }
  void GearSelectorChanged(eng::GearSelector& s) override {
    eng::Object* player = s.world().FindWithTag("Player");
    eng::CarController* c = player ? player->GetInParent<eng::CarController>() : nullptr;
    if (!c) return;
    s.gearDirection = GearDirectionOf(s.value);
    c->semiAutomaticGear = true;
    c->reverseFlagCarried = false;  // the lever moved in this level: the flag is its own now
    if (auto* click = s.GearShifSound.get()) click->Play();
    if (s.gearDirection == 0) {
      if (auto* beep = s.ReverseSound.get()) beep->SetEnabled(false);
      eng::GearSelector::reverse = false;
      c->ChangeGear(0);
    } else if (s.gearDirection == 2) {
      eng::GearSelector::reverse = true;
      if (auto* beep = s.ReverseSound.get()) beep->SetEnabled(true);
      c->ChangeGear(-1);
    }
    c->neutralGear = false;
  }

 private:
  // The chase camera's own height and tilt, kept while reversing raises them.
  struct Raised {
    eng::ObjRef cam;  // the camera's object: a new scene's camera is taken afresh
    float height = 0, pitch = 0;
  } raised_;
};

}  // namespace

// The drift choice stays in "Modesel" after the player leaves the drift
// levels, and a parking level played next must drive as before.
bool DrivingDrift(eng::Behaviour& b) {
  if (b.prefs().GetInt(progress::kModesel) != progress::kModeselDrift) return false;
  const eng::TypeInfo* drift = b.world().registry().Find(progress::Info(progress::Mode::Drift).controller);
  const eng::Component* ctrl = drift ? b.world().LiveInstance(*drift) : nullptr;
  return ctrl && ctrl->object().activeInHierarchy();
}

// Rounding up sets the bands: 0 gives 0, anything above 0 up to 0.5 gives 1, and above 0.5 up to 1
// gives 2.
int32_t GearDirectionOf(float value) { return static_cast<int32_t>(std::ceil(value * 2.0f)); }

void GearSetting::Start() {
  Invoke([this] { StartRace(); }, 1.2, "StartRace");
}

void GearSetting::Update() {
  auto* c = object().Get<eng::CarController>();
  // The lock prevents a shift on every frame while the revs are still high: at 6900 rpm in gear 3
  // the car goes to 4, then waits 0.4 s. Fifth is the highest gear this can reach.
  if (!c || !(c->rpm > kShiftRpm) || c->gear > kLastShiftFrom || Check) return;
  c->gear += 1;
  Check = true;
  Invoke([this] { Nextgear(); }, 0.4, "Nextgear");
}

void GearSetting::StartRace() {
  if (auto* c = object().Get<eng::CarController>()) c->SetEnabled(true);
}

void GearSetting::Nextgear() { Check = false; }

void GearSetting::Describe(eng::TypeBuilder<GearSetting>& t) {
  t.Op("StartRace", &GearSetting::StartRace).Op("Nextgear", &GearSetting::Nextgear);
}

void BtnPressed::Start() {
  Invoke([this] { statRace(); }, 1.0, "statRace");
}

void BtnPressed::statRace() {
  if (auto* b = racebtn.get()) b->pressed = true;
}

void BtnPressed::Describe(eng::TypeBuilder<BtnPressed>& t) {
  t.Field("racebtn", &BtnPressed::racebtn).Op("statRace", &BtnPressed::statRace);
}

}  // namespace car

void RegisterCarVehicle(eng::Registry& r) {
  // Static because the package receives only a pointer, which must stay valid after this function
  // returns.
  static car::GameVehicleHooks hooks;
  eng::SetVehicleHooks(&hooks);
  r.Register<car::GearSetting>("GearSetting");
  r.Register<car::BtnPressed>("BtnPressed");
}
