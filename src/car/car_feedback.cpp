/*
 * Turns the car's state into sound each frame and answers hits with a camera shake and swinging
 * cones. Update reads the parent car controller and its body to set pitch, volume and the on/off
 * state of the sources. Hit is called from outside and starts Shake; for a fixed cone it also adds
 * an entry to a shared list, which a single Wobbles sequence advances until it is empty. EndWobble
 * undoes one entry, whether it ran out or the component was disabled.
 */
#include "car/car_feedback.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/registry.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "progress/keys.h"

namespace car {

namespace {

constexpr float kWobbleDegrees = 14;
constexpr float kWobbleSeconds = 1.2f;
constexpr float kWobbleHz = 3.2f;

// Acts only on a change of state, so it can be called each frame; a missing source is ignored.
void Switch(eng::AudioSource* a, bool on) {
  if (a && a->enabled() != on) a->SetEnabled(on);
}

bool IsCone(const eng::Object& o) {
  if (o.Get<eng::RigidBody>()) return false;  // a loose cone moves by itself
  const auto* mr = o.Get<eng::MeshRenderer>();
  return mr && mr->mesh == "cone";
}

}  // namespace

CarFeedback* CarFeedback::Of(const eng::Object& car) {
  for (eng::Object* c : car.children())
    if (auto* f = c->Get<CarFeedback>()) return f;
  return nullptr;
}

void CarFeedback::Start() {
  // Taking the current gear here keeps the first frame from clicking as if the gear had just
  // changed.
  if (auto* c = object().GetInParent<eng::CarController>()) lastGear_ = c->gear;
  started_ = true;
}

void CarFeedback::Update() {
  auto* car = object().GetInParent<eng::CarController>();
  if (!car) return;
  // The in-level sound switch silences the car's own sounds with the music.
  const bool quiet = prefs().GetInt(progress::kSound) != 0;
  if (auto* e = engine.get()) {
    Switch(e, !quiet);
    if (!quiet && !e->playing) e->Play();
    // Pitch scales with rpm over idle: at the default 1800, 3600 rpm plays at 2.0 and anything
    // under 810 rpm stays at 0.45. The floor of 1 avoids dividing by zero.
    e->pitch = std::clamp(car->rpm / std::max(idleRpm, 1.0f), 0.45f, 4.0f);
    e->volume = 0.35f + 0.65f * std::clamp(car->throttleInput, 0.0f, 1.0f);
  }
  float speed = std::fabs(car->speedKmh) / 3.6f;
  slip = 0;
  if (const auto* body = car->object().Get<eng::RigidBody>()) {
    // Projecting the velocity on the car's right axis leaves only the sideways part, so fast
    // straight driving gives no slip.
    eng::Vec3 right = car->object().rotation() * eng::Vec3{1, 0, 0};
    slip = std::fabs(eng::Dot(body->velocity, right));
  }
  // The 4 is in m/s, about 14 km/h. Above it the handbrake squeals even without sideways slip.
  squealing = car->wheelsOnGround >= 2 && speed > 4 && (slip > squealSlip || car->handbrakeInput);
  if (auto* s = squeal.get()) {
    Switch(s, squealing && !quiet);
    // At the default threshold the volume rises from 0.4 at 0.9 m/s to full at 2.7 m/s; a
    // handbrake squeal with less slip stays at 0.4.
    s->volume = std::clamp(0.4f + (slip - squealSlip) / 3, 0.4f, 1.0f);
  }
  // Standing in reverse with no pedal pressed stays silent.
  beeping = car->gear < 0 && (car->speedKmh < -0.5f || car->throttleInput > 0.05f || car->brakeInput > 0.05f);
  Switch(reverseBeep.get(), beeping && !quiet);
  if (started_ && car->gear != lastGear_ && !quiet)
    if (auto* g = gearClick.get()) {
      Switch(g, true);
      g->Play();
    }
  // Recorded even while muted, so switching the sound back on does not click for an old gear
  // change.
  lastGear_ = car->gear;
}

void CarFeedback::Hit(eng::Object& other) {
  StartSequence(Shake(), "Shake");
  if (!IsCone(other)) return;
  eng::Vec3 away = other.position() - object().position();
  away.y = 0;
  // The axis is horizontal and at right angles to the line from car to cone, so the cone tips
  // along that line. If the two coincide in plan, +Z is used.
  const eng::Vec3 axis = eng::Cross(eng::Vec3{0, 1, 0},
                                    eng::Length(away) > 1e-3f ? eng::Normalized(away) : eng::Vec3{0, 0, 1});
  // Struck again while it swings: it swings afresh from where it stood.
  for (Wobbling& w : wobbling_)
    if (w.cone.get() == &other) {
      w.t = 0;
      w.axis = axis;
      return;
    }
  const auto* box = other.Get<eng::BoxCollider>();
  // Distance from the cone's origin down to its base: a box 0.8 high centred on the origin gives
  // 0.4, while one centred 0.4 above it gives 0, the origin already being at the foot.
  const float half = box ? box->size.y / 2 - box->center.y : 0.5f;
  // Copied before the cone's own mesh is hidden, so the copy starts out visible. Its tag is
  // cleared so that tag checks do not take it for a second obstacle.
  eng::Object& standIn = world().Instantiate(other, other.parent());
  standIn.SetTag("Untagged");
  for (auto& c : standIn.components())
    if (dynamic_cast<eng::Collider*>(c.get()) || dynamic_cast<eng::Behaviour*>(c.get())) c->SetEnabled(false);
  // IsCone has already established that the renderer exists.
  other.Get<eng::MeshRenderer>()->SetEnabled(false);
  wobbling_.push_back({.cone = eng::ObjRef(&other),
                       .standIn = eng::ObjRef(&standIn),
                       .rest = other.rotation(),
                       .at = other.position(),
                       .foot = other.position() - eng::Vec3{0, half, 0},
                       .axis = axis,
                       .t = 0});
  // One sequence serves the whole list; a second would advance every entry twice per frame.
  if (!wobbleRunning_) StartSequence(Wobbles(), "Wobbles");
}

// Each step takes at least 1 ms off the remaining time, so the shake still ends when the frame
// time is zero.
eng::Task CarFeedback::Shake() {
  const eng::TypeInfo* t = world().registry().Find<eng::ChaseCamera>();
  auto* cam = t ? static_cast<eng::ChaseCamera*>(world().LiveInstance(*t)) : nullptr;
  // Nothing re-places the camera when the chase component is off, so offsets would add up there;
  // those views get no shake.
  if (!cam || !cam->isActiveAndEnabled()) co_return;
  eng::ObjRef view(&cam->object());
  // After the chase camera has placed the view for the frame, nudge it; the
  // next frame places it afresh, so nothing drifts.
  for (float left = shakeSeconds; left > 0; left -= std::max(time().deltaTime, 1e-3f)) {
    co_await eng::NextFrame();
    // The camera may have been destroyed during the wait, hence the fresh lookup each frame.
    eng::Object* o = view.get();
    if (!o) co_return;
    // The strength fades linearly: with the defaults 0.12 m at first, 0.06 m halfway.
    float k = shakeMetres * left / shakeSeconds;
    float p = static_cast<float>(time().time) * 60;
    o->SetPosition(o->position() + eng::Vec3{std::sin(p * 1.7f) * k, std::sin(p * 2.3f) * k * 0.6f, 0});
  }
}

// Sole owner of the list's timing. It ends when the last entry goes, and the next struck cone
// starts it again.
eng::Task CarFeedback::Wobbles() {
  wobbleRunning_ = true;
  while (!wobbling_.empty()) {
    co_await eng::NextFrame();
    const float dt = time().deltaTime;
    std::erase_if(wobbling_, [&](Wobbling& w) {
      eng::Object* o = w.standIn.get();
      w.t += dt;
      if (!o || !w.cone.get() || w.t >= kWobbleSeconds) {
        EndWobble(w);
        return true;
      }
      // The swing decays from 14 degrees to about 0.7 (e^-3 of it) by 1.2 s, so the swap back to
      // the upright cone hardly shows.
      const float deg = kWobbleDegrees * std::exp(-3 * w.t / kWobbleSeconds) * std::cos(6.2831853f * kWobbleHz * w.t);
      const eng::Quat tip = eng::Quat::AxisAngle(w.axis, deg);
      o->SetRotation(tip * w.rest);
      // Rotating the offset from the foot, not just the mesh, keeps the base planted while the top
      // swings.
      o->SetPosition(w.foot + tip * (w.at - w.foot));
      return false;
    });
  }
  wobbleRunning_ = false;
}

// Either object may already be gone, so each half is undone independently.
void CarFeedback::EndWobble(Wobbling& w) {
  if (eng::Object* s = w.standIn.get()) world().Destroy(*s);
  if (eng::Object* o = w.cone.get())
    if (auto* mr = o->Get<eng::MeshRenderer>()) mr->SetEnabled(true);
}

void CarFeedback::OnDisable() {
  for (Wobbling& w : wobbling_) EndWobble(w);
  wobbling_.clear();
  wobbleRunning_ = false;  // its sequence ends with the owner
}

void CarFeedback::Describe(eng::TypeBuilder<CarFeedback>& t) {
  t.Field("engine", &CarFeedback::engine)
      .Field("squeal", &CarFeedback::squeal)
      .Field("reverseBeep", &CarFeedback::reverseBeep)
      .Field("gearClick", &CarFeedback::gearClick)
      .Field("idleRpm", &CarFeedback::idleRpm)
      .Field("squealSlip", &CarFeedback::squealSlip)
      .Field("shakeMetres", &CarFeedback::shakeMetres)
      .Field("shakeSeconds", &CarFeedback::shakeSeconds)
      .Field("squealing", &CarFeedback::squealing)
      .Field("beeping", &CarFeedback::beeping)
      .Field("slip", &CarFeedback::slip)
      .Sequence("Shake", &CarFeedback::Shake);
}

}  // namespace car
