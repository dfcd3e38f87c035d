/*
 * Switches the assist camera and its frame from trigger events, always through ShowView, which
 * refuses to show them unless the level is being driven. Forward sensors and the rear one share
 * that switch and the static gear flag, which decides which of them may show the view. Forward
 * sensors also poll their mode's Parked flag each frame and turn themselves off after a park.
 */
#include "car/mechanics_cameras.h"

#include "car/contact_handlers.h"
#include "level/referee.h"
#include "platform/vehicle/vehicle.h"

namespace car {

namespace {
bool IsObstacle(const eng::Object& o) { return o.CompareTag("Hurdle"); }
}  // namespace

void AssistSensor::ShowView(bool on) {
  // Never over the complete, fail or pause panels.
  on = on && level::LevelDriven();
  if (FrontCam) FrontCam->SetEnabled(on);
  if (mirror) mirror->SetActive(on);
}

void AssistSensor::Update() {
  // Trigger events alone would leave the view up when the level stops being driven with the car
  // still inside the volume.
  if (mirror && mirror->activeSelf() && !level::LevelDriven()) ShowView(false);
}

void ForwardSensor::Start() {
  if (m_.clearsReverseAtStart) eng::GearSelector::reverse = false;
  // `Parked` is never cleared, so a park in an earlier level would retire the
  // sensor in every later one: only a park seen during this level counts.
  parkedAtStart_ = *m_.parked;
}

void ForwardSensor::Update() {
  AssistSensor::Update();
  if (!*m_.parked || parkedAtStart_) return;
  // Hidden first, because the camera and mirror are separate references that switching this object
  // off need not reach.
  ShowView(false);
  object().SetActive(false);
}

void ForwardSensor::OnTriggerStay(eng::Object& other) {
  if (eng::GearSelector::reverse) ShowView(false);
  else if (IsObstacle(other) || other.CompareTag("Finish")) ShowView(true);
}

void ForwardSensor::OnTriggerExit(eng::Object& other) {
  if (IsObstacle(other)) ShowView(false);
}

void CamerachangeBack::OnTriggerStay(eng::Object& other) {
  if (eng::GearSelector::reverse && IsObstacle(other)) ShowView(true);
}

void CamerachangeBack::OnTriggerExit(eng::Object& other) {
  if (!IsObstacle(other)) return;
  ShowView(false);
  // Leaving an obstacle also puts the shared gear flag to forward, which lets the forward sensors
  // show their view again.
  eng::GearSelector::reverse = false;
}

// Which contact handler each forward sensor watches.
CameraChange::CameraChange() : ForwardSensor({&Arcadeparking::Parked, false}) {}
CameraChangeCrismis::CameraChangeCrismis() : ForwardSensor({&ParkingCrismis::Parked, false}) {}
CameraChangeEasyPark::CameraChangeEasyPark() : ForwardSensor({&ParkingE::Parked, true}) {}
CameraChangeFunPark::CameraChangeFunPark() : ForwardSensor({&ParkingF::Parked, false}) {}

// The fields belong to the base AssistSensor, so `&T::FrontCam` is a pointer to a member of that
// base, not of T; hence the spelled-out field types.
template <class T>
void DescribeSensor(eng::TypeBuilder<T>& t) {
  t.template Field<eng::Ref<eng::Camera>>("FrontCam", &T::FrontCam).template Field<eng::ObjRef>("mirror", &T::mirror);
}

void CameraChange::Describe(eng::TypeBuilder<CameraChange>& t) { DescribeSensor(t); }
void CameraChangeCrismis::Describe(eng::TypeBuilder<CameraChangeCrismis>& t) { DescribeSensor(t); }
void CameraChangeEasyPark::Describe(eng::TypeBuilder<CameraChangeEasyPark>& t) { DescribeSensor(t); }
void CameraChangeFunPark::Describe(eng::TypeBuilder<CameraChangeFunPark>& t) { DescribeSensor(t); }
void CamerachangeBack::Describe(eng::TypeBuilder<CamerachangeBack>& t) { DescribeSensor(t); }

}  // namespace car
