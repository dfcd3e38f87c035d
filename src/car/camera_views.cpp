#include "car/camera_views.h"

#include <algorithm>

#include "car/vehicle_adaptations.h"
#include "platform/engine/catalogue.h"
#include "platform/engine/registry.h"
#include "platform/physics/physics.h"
#include "progress/keys.h"

namespace car {

namespace {
constexpr const char* kCaptions[] = {N_("CHASE"), N_("TOP"), N_("BUMPER")};
constexpr float kBumperHeight = 0.8f;
constexpr float kBumperPitch = 4;  // degrees down, so the bay lines ahead show
// The top view keeps a near bay this far up the screen from where it looks,
// above the pedals and the wheel, looking at most this far behind the car so
// the car stays near the middle.
constexpr float kBayUp = 4.0f, kMostBehind = 2.5f, kNearBay = 30.0f;

// How far ahead of the car (along `fwd`) the nearest shown bay lies, if one is near.
bool BayAhead(const eng::World& w, eng::Vec3 at, eng::Vec3 fwd, float& ahead) {
  float best = kNearBay;
  bool found = false;
  for (const eng::Object* f : w.FindAllWithTag("Finish")) {
    if (!f->activeInHierarchy()) continue;
    const eng::Vec3 d = f->position() - at;
    const float dist = eng::Length(eng::Vec3{d.x, 0, d.z});
    if (dist >= best) continue;
    best = dist;
    ahead = eng::Dot(d, fwd);
    found = true;
  }
  return found;
}
}  // namespace

// The lookup is repeated on each call until an instance turns up, then cached, so callers must
// cope with null before that.
eng::ChaseCamera* CameraViews::Chase() {
  if (!chase_) {
    const eng::TypeInfo* t = world().registry().Find<eng::ChaseCamera>();
    if (auto* c = t ? world().LiveInstance(*t) : nullptr) chase_ = static_cast<eng::ChaseCamera*>(c);
  }
  return chase_.get();
}

void CameraViews::Start() {
  drift_ = DrivingDrift(*this);
  const int32_t stored = prefs().GetInt(progress::kCameraView);
  // Drift or an out-of-range stored number falls back to the chase view without overwriting the
  // stored choice.
  view = drift_ || stored < 0 || stored >= kViews ? kChase : stored;
  if (auto* b = button.get()) b->SetActive(!drift_);
  Apply();
}

void CameraViews::Next() {
  if (drift_) return;
  // Clamping first keeps a stray field value from indexing past the captions: 7 becomes 2, then
  // wraps to 0.
  view = (std::clamp<int32_t>(view, 0, kViews - 1) + 1) % kViews;
  prefs().SetInt(progress::kCameraView, view);
  Apply();
}

void CameraViews::Apply() {
  if (auto* t = label.get()) t->text = kCaptions[std::clamp<int32_t>(view, 0, kViews - 1)];
  // The chase camera places the view itself; the other two are placed here.
  if (auto* c = Chase()) c->SetEnabled(view == kChase);
}

void CameraViews::Update() {
  eng::ChaseCamera* chase = Chase();
  if (!chase) return;
  if (chase->enabled() != (view == kChase)) Apply();
  if (view == kChase) return;
  eng::CarController* car = chase->Car();
  const eng::Object* target = chase->target.get();
  if (!target && car) target = &car->object();
  if (!target) return;
  eng::Object& cam = chase->object();
  const eng::Vec3 at = target->position();
  eng::Vec3 fwd = target->forward();
  fwd.y = 0;
  fwd = eng::Length(fwd) > 1e-3f ? eng::Normalized(fwd) : eng::Vec3{0, 0, 1};
  if (view == kTopDown) {
    // The car's nose points up the screen, as on a map turned to the road;
    // the view leads the way the car is going, behind it when reversing.
    const bool back = eng::Reversing(car);
    float lead = back ? -topLead : topLead;
    // A near bay stays in the upper part of the screen, clear of the controls.
    if (float ahead = 0; BayAhead(world(), at, fwd, ahead) && ahead > -kMostBehind - kBayUp)
      lead = std::clamp(ahead - kBayUp, std::min(-kMostBehind, lead), lead);
    const eng::Vec3 look = at + fwd * lead;
    const eng::Vec3 pos = look + eng::Vec3{0, topHeight, 0} - fwd * topBack;
    cam.SetPosition(pos);
    cam.SetRotation(eng::Quat::LookRotation(look - pos, fwd));
  } else {
    float half = 2.2f;
    if (auto* box = target->Get<eng::BoxCollider>()) half = box->size.z / 2;
    cam.SetPosition(target->TransformPoint({0, kBumperHeight, half + 0.05f}));
    cam.SetRotation(target->rotation() * eng::Quat::Euler({kBumperPitch, 0, 0}));
  }
}

void CameraViews::Describe(eng::TypeBuilder<CameraViews>& t) {
  t.Field("view", &CameraViews::view)
      .Field("button", &CameraViews::button)
      .Field("label", &CameraViews::label)
      .Field("topHeight", &CameraViews::topHeight)
      .Field("topBack", &CameraViews::topBack)
      .Field("topLead", &CameraViews::topLead)
      .Op("Next", &CameraViews::Next);
}

}  // namespace car
