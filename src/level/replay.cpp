#include "level/replay.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "car/camera_views.h"
#include "level/referee.h"
#include "platform/engine/components.h"
#include "platform/engine/platform.h"
#include "platform/vehicle/vehicle.h"
#include "progress/keys.h"
#include "progress/modes.h"
#include "progress/settings.h"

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

std::string Replays::GhostPath(const progress::ModeInfo& m, int32_t level) const {
  char name[64];
  std::snprintf(name, sizeof name, "/ghost_%s_%02d.rec", m.pictures, static_cast<int>(level));
  return ghostFolder_ + name;
}

void Replays::OnSceneUnloaded(eng::World& w) {
  Finish();
  ghost_.reset();
  ghostCar_ = eng::ObjRef();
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
void Replays::Finish(bool parked) {
  if (cur_ && seenLevel_ && !cur_->frames.empty()) {
    if (parked) KeepIfBest(*cur_);
    last_ = std::move(*cur_);
  }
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
    LoadGhost(w, m);
  }
  // The ghost is where the best run was this many frames in; at its end it stays.
  if (eng::Object* g = ghostCar_.get(); g && ghost_) {
    const RecordedFrame& at = ghost_->frames[std::min(cur_->frames.size() - 1, ghost_->frames.size() - 1)];
    g->SetPosition(at.position);
    g->SetRotation(at.rotation);
  }
  if (ref && (ref->Parked() || ref->FailShown())) {
    Finish(ref->Parked());
    return;
  }
  if (cur_->Seconds() >= Recording::kMaxSeconds) {
    capped_ = true;
    w.services().log->Write("recording: stopped at 10 minutes; the attempt goes on unrecorded");
  }
}

// The ghost file holds no progress, so a write that fails (a full disk) costs
// the ghost alone, said in the log.
void Replays::KeepIfBest(const Recording& r) {
  const progress::ModeInfo* m = progress::ModeNamed(r.mode);
  if (ghostFolder_.empty() || !m) return;
  std::string path = GhostPath(*m, r.level), err;
  Recording best;
  if (LoadRecording(path, best, err) && best.version == r.version && best.levelHash == r.levelHash &&
      best.Seconds() <= r.Seconds())
    return;
  if (!SaveRecording(path, r, err)) w_.services().log->Write("ghost: " + err + "; the best park is not kept");
}

void Replays::LoadGhost(eng::World& w, const progress::ModeInfo& m) {
  if (ghostFolder_.empty() || !progress::Read(*w.services().prefs, w.services().settings, progress::Setting::Ghost))
    return;
  std::string path = GhostPath(m, cur_->level), err;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  Recording g;
  if (!LoadRecording(path, g, err)) {
    w.services().log->Write("ghost: " + err + "; the level plays without a ghost");
    return;
  }
  if (g.version != version_ || g.levelHash != cur_->levelHash || g.frames.empty()) {
    w.services().log->Write("ghost: " + path + " was recorded on other level data or by another version; dropped");
    std::filesystem::remove(path, ec);
    return;
  }
  ghost_ = std::move(g);
  // A shape alone: no tag, collider or behaviour, so physics, contacts and
  // chances never meet it; see-through, so it reads as a ghost.
  eng::Object& o = w.CreateObject("Ghost");
  auto& mr = w.AddComponent<eng::MeshRenderer>(o);
  mr.mesh = "car";
  mr.size = {1.8f, 1.4f, 4.2f};
  mr.color = {0.55f, 0.85f, 1.0f, 0.35f};
  ghostCar_ = &o;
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
