/*
 * Records a level attempt frame by frame (inputs, frame times and car poses) and plays it back by
 * feeding the same values in again. BeforeFrame captures or overwrites the controls, and
 * AfterUpdate then stores or compares the pose they led to, so the two work as a pair on the same
 * frame. cur_ is the attempt being recorded, last_ the finished one and ghost_ the best park shown
 * beside the car. Setting playing_ switches both hooks from recording to playback, which Begin,
 * PlayFrame and End drive, with an optional camera and overlay on top.
 */
#include "level/replay.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "car/camera_views.h"
#include "level/referee.h"
#include "platform/engine/catalogue.h"
#include "platform/engine/components.h"
#include "platform/engine/models.h"
#include "platform/engine/platform.h"
#include "platform/vehicle/vehicle.h"
#include "progress/keys.h"
#include "progress/modes.h"
#include "progress/settings.h"

namespace level {

namespace {

// A type the registry does not know gives null as well, so callers need just one null check.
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

// Compares bytes, not values: 0.0f and -0.0f differ here although == calls them equal. Use it on
// types without padding, since padding bytes would be compared too.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// The number is padded to two digits, so level 7 reads 07.json and level 12 reads 12.json.
uint64_t LevelHash(const progress::ModeInfo& m, int32_t level) {
  char name[64];
  std::snprintf(name, sizeof name, "/levels/%s/%02d.json", m.pictures, static_cast<int>(level));
  return HashFile(eng::ShippedDataFolder() + name);
}

Replays::Replays(eng::World& w, std::string version) : w_(w), version_(std::move(version)) {}

// The pointer leads into last_ or cur_, whose contents change when an attempt finishes or a new
// one starts, so it is not for keeping; Begin takes a copy.
const Recording* Replays::last() const {
  if (last_) return &*last_;
  return cur_ && seenLevel_ ? &*cur_ : nullptr;
}

namespace {

// The ghost shows with the player's car, in the car's own shape: its
// farthest file, which has its wheels in it, tinted whole (a car without a
// model file keeps the plain car shape).
bool GhostShape(eng::World& w, eng::MeshRenderer& ghost) {
  // With no enabled player's car this returns false, and AfterUpdate tries again on the next
  // frame. Once it returns true the ghost is switched on and the search stops.
  for (const eng::Object* car : w.FindAllWithTag("Player")) {
    const auto* c = car->Get<eng::CarController>();
    if (!c || !c->isActiveAndEnabled()) continue;
    for (const eng::Object* part : car->children())
      if (const auto* own = part->Get<eng::MeshRenderer>(); own && !own->model.empty()) {
        ghost.mesh = "box";
        ghost.model = eng::LodModelPath(own->model, eng::kModelLods);
        break;
      }
    return true;
  }
  return false;
}

}  // namespace

std::string Replays::GhostPath(const progress::ModeInfo& m, int32_t level) const {
  char name[64];
  std::snprintf(name, sizeof name, "/ghost_%s_%02d.rec", m.pictures, static_cast<int>(level));
  return ghostFolder_ + name;
}

// Finishing comes first, so an attempt cut short by leaving the scene still becomes last_, though
// not as a park. The start state is read here because the next scene may change these values once
// it runs. During a playback pending_ stays false, so the playback is not itself recorded.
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
  // KeepIfBest has to run before the move, which takes the frames out of cur_.
  if (cur_ && seenLevel_ && !cur_->frames.empty()) {
    if (parked) KeepIfBest(*cur_);
    last_ = std::move(*cur_);
  }
  cur_.reset();
  seenLevel_ = false;
}

void Replays::BeforeFrame(eng::World& w) {
  // A held frame leaves the count as it was: with counts 41, 42, 42 the third call is paused. The
  // comparison must come before seenFrame_ is updated, and AfterUpdate relies on the result for
  // the same frame.
  paused_ = w.time().frameCount == seenFrame_;
  seenFrame_ = w.time().frameCount;
  if (paused_) return;
  if (playing_) {
    if (frame_ >= playing_->frames.size()) return;
    const RecordedFrame& f = playing_->frames[frame_];
    eng::ControlState& c = eng::Controls(w);
    c.throttle = f.throttle;
    c.brake = f.brake;
    c.steer = f.steer;
    c.handbrake = f.handbrake;
    if (eng::Object* car = PlayerCar(w)) car->Get<eng::CarController>()->semiAutomaticGear = f.semiAuto;
    // The selector is set only when the recorded gear differs in its bits, so SetValue is not
    // called again on every frame.
    if (auto* sel = Live<eng::GearSelector>(w); sel && sel->isActiveAndEnabled() && !SameBits(sel->value, f.gear))
      sel->SetValue(f.gear);
    // The view is reached by stepping with Next(). The bound of kViews steps ends the loop even if
    // the recorded view is never met.
    if (auto* cv = Live<car::CameraViews>(w); cv && cv->isActiveAndEnabled())
      for (int i = 0; i < car::CameraViews::kViews && cv->view != f.view; ++i) cv->Next();
    return;
  }
  if (pending_) {
    pending_ = false;
    StartAttempt(w);
  }
  if (!cur_ || capped_) return;
  // The pose is not known yet; AfterUpdate fills it into this same entry through frames.back().
  // Gear, view and the semi-automatic flag keep their defaults when their component is absent.
  RecordedFrame f;
  f.dt = w.time().unscaledDeltaTime;
  f.timeScale = w.time().timeScale;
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
  if (paused_) return;
  if (playing_) {
    if (frame_ >= playing_->frames.size()) return;
    // strayed_ equals the frame count until the first miss of more than 1 cm, then stays put. In a
    // run of 500 frames it starts at 500; if frame 120 is 2 cm off it becomes 120, and later
    // misses leave it. The check must precede the increment, as the pose belongs to the frame just
    // played.
    if (eng::Object* car = PlayerCar(w); car && strayed_ == playing_->frames.size() &&
                                         eng::Length(car->position() - playing_->frames[frame_].position) > 0.01f)
      strayed_ = frame_;
    ++frame_;
    if (cinematic_) Film(w);
    return;
  }
  if (!cur_ || capped_ || cur_->frames.empty()) return;
  RecordedFrame& f = cur_->frames.back();
  // The end pose is refreshed on every frame with a car, so the attempt can finish at any point
  // and still hold the last pose seen.
  if (eng::Object* car = PlayerCar(w)) {
    f.position = car->position();
    f.rotation = car->rotation();
    cur_->endPosition = f.position;
    cur_->endRotation = f.rotation;
  }
  Referee* ref = Referee::current.get();
  // Runs once per attempt, on the first frame with a referee. Without one seenLevel_ stays false
  // and Finish drops the attempt. Level and hash must be set before LoadGhost, which uses both.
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
    if (auto* mr = g->Get<eng::MeshRenderer>(); mr && !mr->enabled() && GhostShape(w, *mr)) mr->SetEnabled(true);
    // Frames are matched by index: on the 301st recorded frame the index is 300, and a ghost of
    // 250 frames stays at 249. Neither list can be empty here, so the subtraction cannot wrap.
    const RecordedFrame& at = ghost_->frames[std::min(cur_->frames.size() - 1, ghost_->frames.size() - 1)];
    g->SetPosition(at.position);
    g->SetRotation(at.rotation);
  }
  // Finish empties cur_, so the return must follow; the length check below would otherwise read an
  // empty optional.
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
  // Only a ghost of the same version and level data competes; otherwise the new park replaces it
  // whatever its time. A tie keeps the old file: against a saved 41.2 s, a new 41.2 s is dropped
  // and 40.9 s is written.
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
  // An empty recording is refused too, because AfterUpdate indexes the last ghost frame. A file
  // that cannot be loaded is left on disk, while one that does not match is deleted.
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
  // Starts hidden, as the player's car may not be out yet; AfterUpdate shows it once GhostShape
  // has found the car.
  mr.SetEnabled(false);
  ghostCar_ = &o;
}

// Both checks come before any change, so a recording refused by them leaves the preferences and
// the scene untouched.
bool Replays::Begin(const Recording& r, std::string& err) {
  const progress::ModeInfo* m = progress::ModeNamed(r.mode);
  if (!m) {
    err = "the recording names no mode of this game ('" + r.mode + "')";
    return false;
  }
  if (r.frames.empty()) {
    err = "the recording holds no frames";
    return false;
  }
  played_ = r;
  const Recording& copy = *played_;
  eng::PrefStore& p = *w_.services().prefs;
  p.SetInt(progress::kModesel, copy.modesel);
  p.SetInt(progress::kRivalSelection, copy.rivalSelection);
  p.SetInt(progress::kCarSelect, copy.carSelect);
  p.SetInt(progress::kPlayerCar, copy.playerCar);
  eng::GearSelector::reverse = copy.reverse;
  *m->levelNo = copy.level;
  if (m->mode == progress::Mode::Drift) progress::drivingRoute = progress::kRouteDrift;
  // Must be set before the scene loads: the unload hook reads playing_ to tell a playback from a
  // new attempt. The copy is needed by then too, since that hook may replace last_, which r can
  // refer to.
  playing_ = &copy;
  frame_ = 0;
  strayed_ = copy.frames.size();
  skipped_ = false;
  seenFrame_ = w_.time().frameCount;
  if (!w_.LoadSceneNow(copy.scene, err)) {
    playing_ = nullptr;
    return false;
  }
  // Keeps an attempt from starting in the playback's scene after End has cleared playing_.
  pending_ = false;
  if (cinematic_) MakeCinematic(w_);
  return true;
}

float Replays::nextFrameTime() const {
  return playing_ && frame_ < playing_->frames.size() ? playing_->frames[frame_].dt : 0.0f;
}

// The time scale is set before the frame runs so that it applies to it. frame_ is advanced by
// AfterUpdate inside that frame, not here, so a held frame is tried again on the next call.
void Replays::PlayFrame() {
  if (!playing_ || frame_ >= playing_->frames.size()) return;
  const RecordedFrame& f = playing_->frames[frame_];
  w_.time().timeScale = f.timeScale;
  w_.Frame(f.dt);
}

void Replays::PlayThrough() {
  constexpr int kMostHeld = 600;
  // Counts held frames in a row: after 599 of them, one frame that advances puts the count back to
  // 0. If nothing is playing, PlayFrame returns at once and the same limit ends the loop.
  for (int held = 0; !playedOut() && !skipped_ && held < kMostHeld;) {
    size_t at = frame_;
    PlayFrame();
    held = frame_ == at ? held + 1 : 0;
  }
}

// Compares neighbouring recorded poses; at 60 frames a second the 1 mm limit is about 6 cm/s.
// Frame 0 has no earlier pose and counts as standing.
bool Replays::standing() const {
  if (!playing_ || frame_ >= playing_->frames.size()) return false;
  const std::vector<RecordedFrame>& f = playing_->frames;
  return frame_ == 0 || eng::Length(f[frame_].position - f[frame_ - 1].position) < 0.001f;
}

bool Replays::End(std::string& out, std::string& err) {
  const Recording& copy = *played_;
  const size_t played = std::min(frame_, copy.frames.size());
  playing_ = nullptr;
  eng::Object* car = PlayerCar(w_);
  out = "played " + copy.mode + " " + std::to_string(copy.level) + ": " + std::to_string(played) + " frames";
  if (played < copy.frames.size()) {
    out += " of " + std::to_string(copy.frames.size()) + (skipped_ ? ", skipped" : ", held paused before the end");
    err = out;
    return false;
  }
  if (!car) {
    err = out + ", but no player's car is left";
    return false;
  }
  eng::Vec3 at = car->position();
  eng::Quat q = car->rotation();
  // The end pose must match to the bit, while strayed_ allows 1 cm. If the frame number in the
  // message equals the frame count, no compared frame was more than 1 cm off.
  if (!SameBits(at, copy.endPosition) || !SameBits(q, copy.endRotation)) {
    eng::Vec3 d = at - copy.endPosition;
    char why[160];
    std::snprintf(why, sizeof why, ", but the car ended %.6f m from where it did (apart from frame %zu)",
                  static_cast<double>(eng::Length(d)), strayed_);
    err = out + why;
    return false;
  }
  out += ", the car ended where it did";
  return true;
}

bool Replays::Play(const Recording& r, std::string& out, std::string& err) {
  if (!Begin(r, err)) return false;
  PlayThrough();
  return End(out, err);
}

// Does nothing without a recording or a listener, or while a playback is running.
void Replays::Watch() {
  if (const Recording* r = last(); r && onWatch_ && !playing_) onWatch_(*r);
}

namespace {

constexpr double kShotSeconds = 4;
constexpr int32_t kOnTop = 1000;  // above the level's cameras and canvases

// A widget's place: anchor, offset and size in reference pixels.
struct Place {
  float anchorX = 0.5f, anchorY = 0.5f, x = 0, y = 0, w = 100, h = 100;
};

eng::Object& Widget(eng::World& w, const char* name, eng::Object* parent, const Place& at) {
  eng::Object& o = w.CreateObject(name, parent);
  auto& r = w.AddComponent<eng::Rect>(o);
  r.anchorX = at.anchorX;
  r.anchorY = at.anchorY;
  r.x = at.x;
  r.y = at.y;
  r.w = at.w;
  r.h = at.h;
  return o;
}

void Label(eng::World& w, eng::Object& parent, const char* text, const Place& at, float size) {
  auto& t = w.AddComponent<eng::Text>(Widget(w, "Label", &parent, at));
  t.text = text;
  t.size = size;
}

}  // namespace

// The camera and the REPLAY mark and SKIP over everything, made in the
// playback's own scene once it has loaded (nothing in the level sees them).
void Replays::MakeCinematic(eng::World& w) {
  eng::Object& cam = w.CreateObject("ReplayCamera");
  auto& c = w.AddComponent<eng::Camera>(cam);
  c.depth = kOnTop;
  c.fov = 55;
  camera_ = &cam;
  // A negative shot makes the first Film call cut straight to the chase view and reset the shot's
  // time.
  shot_ = -1;

  eng::Object& ui = w.CreateObject("ReplayOverlay");
  w.AddComponent<eng::Canvas>(ui).order = kOnTop;
  w.AddComponent<ReplayButtons>(ui);
  overlay_ = &ui;
  eng::Object& mark = Widget(w, "ReplayMark", &ui, {.anchorX = 0, .anchorY = 0, .x = 36, .y = 30, .w = 196, .h = 56});
  w.AddComponent<eng::Image>(mark).color = {0, 0, 0, 0.5f};
  eng::Object& dot = Widget(w, "Dot", &mark, {.anchorX = 0, .anchorY = 0.5f, .x = 16, .y = 0, .w = 20, .h = 20});
  w.AddComponent<eng::Image>(dot).color = {0.9f, 0.15f, 0.15f, 1};
  Label(w, mark, N_("REPLAY"), {.x = 14, .y = 0, .w = 150, .h = 56}, 28);

  eng::Object& skip = Widget(w, "Skip", &ui, {.anchorX = 1, .anchorY = 1, .x = -36, .y = -36, .w = 190, .h = 68});
  w.AddComponent<eng::Image>(skip).color = {0.15f, 0.45f, 0.85f, 1};
  auto& b = w.AddComponent<eng::Button>(skip);
  b.back = true;  // Escape, a pad's B and a phone's back key skip too
  const eng::TypeInfo* t = w.registry().Find<ReplayButtons>();
  b.onClick = {.target = &ui, .type = t, .op = t ? t->FindOp("Skip") : nullptr};
  Label(w, skip, N_("SKIP"), {.w = 190, .h = 68}, 28);
  Film(w);  // the first frame drawn already shows the car
}

// Cuts between a chase view, a low side view and the top view every few
// seconds of the run (the standing start stays on the chase view).
void Replays::Film(eng::World& w) {
  // The level's own HUD and panels stay hidden: the playback's alone show.
  if (const eng::TypeInfo* ct = w.registry().Find<eng::Canvas>())
    for (eng::Component* c : w.InstancesOf(*ct))
      if (&c->object() != overlay_.get() && c->enabled()) c->SetEnabled(false);
  eng::Object* car = PlayerCar(w);
  eng::Object* cam = camera_.get();
  if (!cam) return;
  // Before the car is out (a level's opening flight) the level's own camera shows.
  cam->SetActive(car != nullptr);
  if (!car) return;
  const eng::Vec3 up{0, 1, 0}, p = car->position();
  eng::Vec3 f = car->forward();
  f.y = 0;
  // A car pointing straight up or down has almost no level direction to normalise, so world Z
  // stands in.
  f = eng::Length(f) > 1e-3f ? eng::Normalized(f) : eng::Vec3{0, 0, 1};
  // With f along +Z this gives +X; swapping the operands would put the side camera on the other
  // side of the car.
  const eng::Vec3 right = eng::Cross(up, f);
  shotTime_ += w.time().unscaledDeltaTime;
  // shotTime_ goes on counting while the car stands, so after a long stand the cut comes as soon
  // as it moves.
  bool cut = shot_ < 0 || (shotTime_ >= kShotSeconds && !standing());
  if (shot_ == 1 && eng::Length(sideEye_ - p) > 16) cut = true;  // the car has left the side camera behind
  if (cut) {
    shot_ = shot_ < 0 ? 0 : (shot_ + 1) % 3;
    shotTime_ = 0;
    // Fixed at the cut and not moved afterwards, so the car drives past it. It starts about 8.5 m
    // away, ahead and to one side, and is given up beyond 16 m.
    sideEye_ = p + right * 6.0f + f * 6.0f + up * 0.9f;
  }
  eng::Vec3 eye, look;
  eng::Vec3 lookUp = up;
  switch (shot_) {
    case 0:
      eye = p - f * 7.0f + up * 2.8f;
      look = p + f * 2.0f + up * 0.5f;
      break;
    case 1:
      eye = sideEye_;
      look = p + up * 0.5f;
      break;
    // Looking straight down, the world's up would be parallel to the view and fix no roll, so the
    // car's heading is used instead.
    default:
      eye = p + up * 24.0f;
      look = p;
      lookUp = f;  // the car points up the screen
      break;
  }
  cam->SetPosition(eye);
  cam->SetRotation(eng::Quat::LookRotation(look - eye, lookUp));
}

void ReplayButtons::Watch() {
  if (auto* r = world().FindSystem<Replays>()) r->Watch();
}

// Only raises a flag: PlayThrough stops on it, and code that runs PlayFrame itself has to check
// skipped().
void ReplayButtons::Skip() {
  if (auto* r = world().FindSystem<Replays>()) r->Skip();
}

}  // namespace level
