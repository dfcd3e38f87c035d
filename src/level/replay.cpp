#include "level/replay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "car/camera_views.h"
#include "level/referee.h"
#include "platform/engine/platform.h"
#include "platform/vehicle/vehicle.h"
#include "progress/keys.h"
#include "progress/modes.h"

namespace level {

namespace {

template <class T>
T* Live(eng::World& w) {
  const eng::TypeInfo* t = w.registry().Find<T>();
  return t ? static_cast<T*>(w.LiveInstance(*t)) : nullptr;
}

// The player's car: the active object tagged "Player" that drives.
eng::Object* PlayerCar(eng::World& w) {
  for (eng::Object* o : w.FindAllWithTag("Player"))
    if (o->Get<eng::CarController>()) return o;
  return nullptr;
}

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

uint64_t LevelHash(const progress::ModeInfo& m, int32_t level) {
  char name[64];
  std::snprintf(name, sizeof name, "/levels/%s/%02d.json", m.pictures, static_cast<int>(level));
  return HashFile(eng::ShippedDataFolder() + name);
}

Replays::Replays(eng::World& w, std::string version) : w_(w), version_(std::move(version)) {}

const Recording* Replays::last() const {
  if (last_) return &*last_;
  return cur_ && seenLevel_ ? &*cur_ : nullptr;
}

void Replays::OnSceneUnloaded(eng::World& w) {
  Finish();
  eng::PrefStore& p = *w.services().prefs;
  start_ = Recording{};
  start_.modesel = p.GetInt(progress::kModesel);
  start_.rivalSelection = p.GetInt(progress::kRivalSelection);
  start_.carSelect = p.GetInt(progress::kCarSelect);
  start_.playerCar = p.GetInt(progress::kPlayerCar);
  start_.reverse = eng::GearSelector::reverse;
  pending_ = !playing_;
}

void Replays::StartAttempt(eng::World& w) {
  cur_ = start_;
  cur_->version = version_;
  cur_->scene = w.activeScene();
  seenLevel_ = false;
  capped_ = false;
}

// An attempt that reached a level is kept as the last one; a scene with no
// level (the menu, the garage) leaves the last one as it was.
void Replays::Finish() {
  if (cur_ && seenLevel_ && !cur_->frames.empty()) last_ = std::move(*cur_);
  cur_.reset();
  seenLevel_ = false;
}

void Replays::BeforeFrame(eng::World& w) {
  if (playing_) {
    if (frame_ >= playing_->frames.size()) return;
    const RecordedFrame& f = playing_->frames[frame_];
    eng::ControlState& c = eng::Controls(w);
    c.throttle = f.throttle;
    c.brake = f.brake;
    c.steer = f.steer;
    c.handbrake = f.handbrake;
    if (eng::Object* car = PlayerCar(w)) car->Get<eng::CarController>()->semiAutomaticGear = f.semiAuto;
    if (auto* sel = Live<eng::GearSelector>(w); sel && sel->isActiveAndEnabled() && !SameBits(sel->value, f.gear))
      sel->SetValue(f.gear);
    if (auto* cv = Live<car::CameraViews>(w); cv && cv->isActiveAndEnabled())
      for (int i = 0; i < car::CameraViews::kViews && cv->view != f.view; ++i) cv->Next();
    return;
  }
  if (pending_) {
    pending_ = false;
    StartAttempt(w);
  }
  if (!cur_ || capped_) return;
  RecordedFrame f;
  f.dt = w.time().unscaledDeltaTime;
  const eng::ControlState& c = eng::Controls(w);
  f.throttle = c.throttle;
  f.brake = c.brake;
  f.steer = c.steer;
  f.handbrake = c.handbrake;
  if (eng::Object* car = PlayerCar(w)) f.semiAuto = car->Get<eng::CarController>()->semiAutomaticGear;
  if (auto* sel = Live<eng::GearSelector>(w); sel && sel->isActiveAndEnabled()) f.gear = sel->value;
  if (auto* cv = Live<car::CameraViews>(w); cv && cv->isActiveAndEnabled()) f.view = cv->view;
  cur_->frames.push_back(f);
}

void Replays::AfterUpdate(eng::World& w) {
  if (playing_) {
    ++frame_;
    return;
  }
  if (!cur_ || capped_ || cur_->frames.empty()) return;
  RecordedFrame& f = cur_->frames.back();
  if (eng::Object* car = PlayerCar(w)) {
    f.position = car->position();
    f.rotation = car->rotation();
    cur_->endPosition = f.position;
    cur_->endRotation = f.rotation;
  }
  Referee* ref = Referee::current.get();
  if (ref && !seenLevel_) {
    seenLevel_ = true;
    const progress::ModeInfo& m = ref->Info();
    cur_->mode = m.name;
    cur_->level = ref->LevelNumber();
    cur_->levelHash = LevelHash(m, cur_->level);
  }
  if (ref && (ref->Parked() || ref->FailShown())) {
    Finish();
    return;
  }
  if (cur_->Seconds() >= Recording::kMaxSeconds) {
    capped_ = true;
    w.services().log->Write("recording: stopped at 10 minutes; the attempt goes on unrecorded");
  }
}

bool Replays::Play(const Recording& r, std::string& out, std::string& err) {
  const progress::ModeInfo* m = progress::ModeNamed(r.mode);
  if (!m) {
    err = "the recording names no mode of this game ('" + r.mode + "')";
    return false;
  }
  if (r.frames.empty()) {
    err = "the recording holds no frames";
    return false;
  }
  Recording copy = r;  // the last attempt may be replaced while it plays
  eng::PrefStore& p = *w_.services().prefs;
  p.SetInt(progress::kModesel, copy.modesel);
  p.SetInt(progress::kRivalSelection, copy.rivalSelection);
  p.SetInt(progress::kCarSelect, copy.carSelect);
  p.SetInt(progress::kPlayerCar, copy.playerCar);
  eng::GearSelector::reverse = copy.reverse;
  *m->levelNo = copy.level;
  if (m->mode == progress::Mode::Drift) progress::drivingRoute = progress::kRouteDrift;
  playing_ = &copy;
  frame_ = 0;
  if (!w_.LoadSceneNow(copy.scene, err)) {
    playing_ = nullptr;
    return false;
  }
  pending_ = false;
  // The first frame whose pose strays past the poses' rounding, to tell where a run went apart.
  size_t strayed = copy.frames.size();
  while (frame_ < copy.frames.size()) {
    size_t i = frame_;
    w_.Frame(copy.frames[i].dt);
    if (eng::Object* car = PlayerCar(w_);
        car && strayed == copy.frames.size() && eng::Length(car->position() - copy.frames[i].position) > 0.01f)
      strayed = i;
  }
  playing_ = nullptr;
  eng::Object* car = PlayerCar(w_);
  out = "played " + copy.mode + " " + std::to_string(copy.level) + ": " + std::to_string(copy.frames.size()) +
        " frames";
  if (!car) {
    err = out + ", but no player's car is left";
    return false;
  }
  eng::Vec3 at = car->position();
  eng::Quat q = car->rotation();
  if (!SameBits(at, copy.endPosition) || !SameBits(q, copy.endRotation)) {
    eng::Vec3 d = at - copy.endPosition;
    char why[160];
    std::snprintf(why, sizeof why, ", but the car ended %.6f m from where it did (apart from frame %zu)",
                  static_cast<double>(eng::Length(d)), strayed);
    err = out + why;
    return false;
  }
  out += ", the car ended where it did";
  return true;
}

}  // namespace level
