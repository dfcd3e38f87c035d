/*
 * Plays the end of a level for the player, and builds and animates the fail zones.
 * ParkMoment::Update polls the referee every frame: while the level is undecided it remembers the
 * player's view and the last zone the car was in. On a park it calls Begin once to capture HUD
 * alphas and camera poses, and Play then works from the time elapsed. When the fail panel comes
 * up, ShowFail turns the remembered zone into a reason. Hazard::Start builds a zone's look from
 * the same collider box and kind that HazardUnder tests. The controller must update earlier in the
 * frame, because the glide starts from the view of the frame before.
 */
#include "level/park_moment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "level/level_clock.h"
#include "level/level_controller.h"
#include "level/parking_score.h"
#include "platform/engine/catalogue.h"
#include "platform/engine/registry.h"
#include "platform/physics/physics.h"
#include "progress/keys.h"

namespace level {

namespace {

// Measured to the car's origin, not its bodywork, with the limit itself included.
constexpr float kInHazard = 0.5f;                // metres past a zone's edge that still count as in it
constexpr float kGround = -0.5f;                 // a fail zone's origin stands half a metre up
// Indexed by the star being filled, so it needs an entry for each of the three marks in Play.
constexpr float kPitch[] = {1.0f, 1.19f, 1.5f};  // each star's chime a step higher

// Eases in and out, with no speed at either end: 0.25 gives about 0.16 and 0.5 gives 0.5. The
// clamp holds the result at 1 once the time has run out.
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

eng::Vec3 Mix(eng::Vec3 a, eng::Vec3 b, float t) { return a + (b - a) * t; }

void SetAlpha(eng::Object& o, float a) {
  if (auto* t = o.Get<eng::Text>()) t->color.a = a;
  if (auto* i = o.Get<eng::Image>()) i->color.a = a;
}

// An object with neither text nor image reads as 1, and SetAlpha leaves it alone, so the fade list
// can hold plain containers too.
float AlphaOf(const eng::Object& o) {
  if (auto* t = o.Get<eng::Text>()) return t->color.a;
  if (auto* i = o.Get<eng::Image>()) return i->color.a;
  return 1;
}

// Lists the object before its descendants. A null root adds nothing, so a scene without a HUD or
// sound button needs no check by the caller.
void Collect(eng::Object* o, std::vector<eng::Object*>& out) {
  if (!o) return;
  out.push_back(o);
  for (eng::Object* c : o->children()) Collect(c, out);
}

// Gives 0 when no score type is registered or no instance is live. The clamp keeps Play's indexes
// into the marks and pitches within their three entries.
int32_t StarsEarned(eng::World& w) {
  const eng::TypeInfo* t = w.registry().Find<ParkingScore>();
  const auto* s = t ? static_cast<ParkingScore*>(w.LiveInstance(*t)) : nullptr;
  return s ? std::clamp(s->stars, 0, 3) : 0;
}

}  // namespace

// The last line serves the empty kind, which ShowFail passes when the chances are spent. A new
// hazard kind needs its own case here, or it will read as spent chances.
const char* FailReason(const std::string& hazardKind) {
  if (hazardKind == "water" || hazardKind == "ice") return N_("IN THE WATER!");
  if (hazardKind == "hole") return N_("INTO A HOLE!");
  if (hazardKind == "works") return N_("INTO THE ROAD WORKS!");
  return N_("OUT OF CHANCES!");
}

// The stand-by answer for a fail with no recorded zone. Each result is a kind that FailReason has
// words for.
const char* ModeHazard(progress::Mode m) {
  switch (m) {
    case progress::Mode::Easy:
    case progress::Mode::Fun: return "water";
    case progress::Mode::Crismis: return "ice";
    case progress::Mode::Multi: return "works";
    case progress::Mode::Arcade:
    case progress::Mode::Drift: return "hole";
  }
  return "hole";
}

// ---- the park's show ------------------------------------------------------------

eng::Object* TopCamera::Find(const eng::World& w) {
  // Only the list of camera objects is cached, until the world's change value differs. `found_`
  // forces the first scan even if `at_` happens to match already. Active state, enabled state and
  // depth are read afresh on each call.
  if (!found_ || at_ != w.objectsChanged()) {
    cameras_.clear();
    for (const auto& op : w.objects())
      if (op->Get<eng::Camera>()) cameras_.push_back(op.get());
    at_ = w.objectsChanged();
    found_ = true;
  }
  eng::Object* best = nullptr;
  int32_t depth = std::numeric_limits<int32_t>::min();
  for (eng::Object* o : cameras_) {
    if (!o->activeInHierarchy() || o->destroyed()) continue;
    auto* c = o->Get<eng::Camera>();
    // Cameras with a target are passed over. Only a strictly lower depth loses, so of two cameras
    // at equal depth the later in the list wins.
    if (!c || !c->enabled() || !c->target.empty() || c->depth < depth) continue;
    depth = c->depth;
    best = o;
  }
  return best;
}

void ParkMoment::Update() {
  const Referee* r = Referee::current.get();
  // The completion begins at the park, or when an ad break's pop-up is closed;
  // the controller's Update, earlier in the scene, has started it this frame.
  const bool completing = r && r->object().activeInHierarchy() && r->Parked() && !(popup && popup->activeInHierarchy());
  // `showing` is not lowered again in these methods, so the show begins once. The same frame goes
  // on to Play with a time of 0, which leaves the HUD at full alpha if there is a fade and the
  // camera at its start if there is a glide.
  if (!showing && completing) {
    startedAt_ = time().time;
    Begin();
  }
  if (showing) {
    Play(time().time - startedAt_);
  } else if (eng::Object* cam = topCamera_.Find(world())) {
    // Where the player's view was, for the glide to start from.
    lastView_ = cam;
    // Recorded only while the show is not running. In the frame it begins, these still hold the
    // previous frame's pose, from before the controller switched cameras.
    viewPos_ = cam->position();
    viewRot_ = cam->rotation();
  }
  if (!failShown_ && failPanel && failPanel->activeInHierarchy()) {
    ShowFail();
  } else if (!failShown_ && !showing) {
    // The fail comes 2 s after the zone is entered, when the car may be out of it again.
    const eng::Object* car = world().FindWithTag("Player");
    // An empty answer leaves `wentInto` alone, so a car that rolls into water and out again still
    // fails by water. A later zone replaces an earlier one.
    if (car && car->activeInHierarchy())
      if (std::string k = HazardUnder(world(), *car); !k.empty()) wentInto = k;
  }
}

void ParkMoment::Begin() {
  showing = true;
  filled = 0;
  std::vector<eng::Object*> all;
  Collect(hud.get(), all);
  Collect(sound.get(), all);
  // Each object's own alpha is kept because Play scales from it every frame; scaling the current
  // value would compound.
  for (eng::Object* o : all) faded_.push_back({o, AlphaOf(*o)});
  for (const eng::Ref<eng::Image>* s : {&Star1, &Star2, &Star3})
    if (auto* img = s->get()) img->picture = "star_empty";
  // The completion camera the controller framed on the car; it glides there
  // from the view the player had.
  eng::Object* cam = topCamera_.Find(world());
  // Without a recorded view, or if the same camera is still on top, `glider_` stays unset and Play
  // moves no camera.
  if (cam && lastView_ && cam != lastView_.get()) {
    glider_ = cam;
    // The resting pose has to be read before the camera is moved back to the player's view, or the
    // framing to glide to would be lost.
    toPos_ = cam->position();
    toRot_ = cam->rotation();
    fromPos_ = viewPos_;
    fromRot_ = viewRot_;
    cam->SetPosition(fromPos_);
    cam->SetRotation(fromRot_);
  }
  if (auto* p = parResult.get()) {
    double e = 0, par = 0;
    // Blank when the clock has no times or par is not above zero, so no meaningless par is shown.
    p->text = LevelClock::Times(e, par) && par > 0 ? eng::Fill(N_("PAR %s"), {FormatTime(par)}) : "";
  }
}

void ParkMoment::Play(double since) {
  const auto t = static_cast<float>(since);
  // The HUD fades, then goes, so nothing under it takes a tap.
  const float k = fadeSeconds > 0 ? std::clamp(1 - t / fadeSeconds, 0.0f, 1.0f) : 0;
  // With a fade of 0.5 s, k is 0.5 at 0.25 s, so an object that began at alpha 0.8 is drawn at
  // 0.4.
  for (const Faded& f : faded_) SetAlpha(*f.object, f.alpha * k);
  // The clamp makes k reach exactly 0, and a fade of zero seconds gets here at once. This repeats
  // every frame, so a HUD switched on again during the show goes off again.
  if (k <= 0) {
    if (auto* h = hud.get()) h->SetActive(false);
    if (auto* s = sound.get()) s->SetActive(false);
  }
  if (eng::Object* cam = glider_.get()) {
    // A glide of zero seconds jumps straight to the end. Afterwards g stays 1 and the camera is
    // held at its resting pose.
    const float g = Smooth(glideSeconds > 0 ? t / glideSeconds : 1);
    cam->SetPosition(Mix(fromPos_, toPos_, g));
    cam->SetRotation(eng::Slerp(fromRot_, toRot_, g));
  }
  const bool panel = completePanel && completePanel->activeInHierarchy();
  // The empty row appears one interval before the first star fills and goes when the completion
  // panel opens. With firstStar 1.0 and starEvery 0.4 it appears at 0.6 s.
  if (auto* row = stars.get()) row->SetActive(!panel && t >= firstStar - starEvery);
  const int32_t earned = StarsEarned(world());
  const eng::Ref<eng::Image>* marks[] = {&Star1, &Star2, &Star3};
  // A loop, so that a long frame catches up: with stars due at 1.0, 1.4 and 1.8 s, a step from 0.9
  // to 1.5 fills two. The earned count is read every frame, so a score that arrives late still
  // counts.
  while (filled < earned && t >= firstStar + starEvery * static_cast<float>(filled)) {
    if (auto* img = marks[filled]->get()) img->picture = "star_full";
    // The chime needs the sound setting to read 0; the star fills either way.
    if (prefs().GetInt(progress::kSound) == 0)
      if (auto* c = chime.get()) {
        c->pitch = kPitch[filled];
        c->Play();
      }
    ++filled;
  }
}

void ParkMoment::ShowFail() {
  failShown_ = true;
  const Referee* r = Referee::current.get();
  // Starts at 1 so that a scene without the chances text blames a zone, not spent chances. Text
  // that is not a number reads as 0.
  int left = 1;
  if (const auto* t = chances.get()) left = std::atoi(t->text.c_str());
  // Chances spent fail at once; the only other way to lose is a fail zone.
  std::string kind;
  // At 0 chances the kind stays empty even if a zone was recorded. With chances left, the recorded
  // zone comes first, then the mode's own hazard, and "hole" by way of Arcade if there is no
  // referee.
  if (left > 0) kind = !wentInto.empty() ? wentInto : ModeHazard(r ? r->Info().mode : progress::Mode::Arcade);
  failedBy = FailReason(kind);
  if (auto* t = reason.get()) t->text = failedBy;
}

void ParkMoment::Describe(eng::TypeBuilder<ParkMoment>& t) {
  // `wentInto`, `filled`, `showing` and `failedBy` are written while the level runs; the other
  // fields listed are references and timings that the show reads.
  t.Field("hud", &ParkMoment::hud)
      .Field("sound", &ParkMoment::sound)
      .Field("stars", &ParkMoment::stars)
      .Field("Star1", &ParkMoment::Star1)
      .Field("Star2", &ParkMoment::Star2)
      .Field("Star3", &ParkMoment::Star3)
      .Field("chime", &ParkMoment::chime)
      .Field("completePanel", &ParkMoment::completePanel)
      .Field("parResult", &ParkMoment::parResult)
      .Field("popup", &ParkMoment::popup)
      .Field("failPanel", &ParkMoment::failPanel)
      .Field("reason", &ParkMoment::reason)
      .Field("chances", &ParkMoment::chances)
      .Field("wentInto", &ParkMoment::wentInto)
      .Field("fadeSeconds", &ParkMoment::fadeSeconds)
      .Field("firstStar", &ParkMoment::firstStar)
      .Field("starEvery", &ParkMoment::starEvery)
      .Field("glideSeconds", &ParkMoment::glideSeconds)
      .Field("filled", &ParkMoment::filled)
      .Field("showing", &ParkMoment::showing)
      .Field("failedBy", &ParkMoment::failedBy);
}

// ---- fail zones -------------------------------------------------------------------

std::string HazardUnder(eng::World& w, const eng::Object& car) {
  // Returns the kind of the nearest active fail zone within reach, or an empty string. `best`
  // shrinks with each hit, so where zones overlap the closest wins, and on a tie the later one.
  std::string kind;
  float best = kInHazard;
  for (const eng::Object* o : w.FindAllWithTag("fail")) {
    if (!o->activeInHierarchy()) continue;
    const auto* h = o->Get<Hazard>();
    const auto* box = o->Get<eng::BoxCollider>();
    // Turning the offset into the zone's own axes lets a rotated zone be tested as an upright
    // rectangle. Height plays no part, and the box is taken as centred on the zone's origin.
    const eng::Vec3 local = o->rotation().Inverse() * (car.position() - o->position());
    const float hw = box ? box->size.x / 2 : 0, hd = box ? box->size.z / 2 : 0;
    // Zero inside the box on that axis. For a 6 by 4 zone and a car at local (3.3, 2.2), dx is 0.3
    // and dz 0.2, a distance of about 0.36, which counts as in. A zone without a box is measured
    // as a point.
    const float dx = std::max(0.0f, std::fabs(local.x) - hw), dz = std::max(0.0f, std::fabs(local.z) - hd);
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d <= best) {
      best = d;
      // A fail zone without a Hazard component counts as a hole.
      kind = h ? h->kind : "hole";
    }
  }
  return kind;
}

namespace {

// `at` is relative to the parent object. The size goes to the renderer, not to the object's scale.
struct Piece {
  const char* mesh;
  eng::Vec3 at, size;
  eng::Color color;
};

eng::Object& Add(eng::World& w, eng::Object& parent, const char* name, const Piece& p) {
  eng::Object& o = w.CreateObject(name, &parent);
  o.SetLocalPosition(p.at);
  auto& mr = w.AddComponent<eng::MeshRenderer>(o);
  mr.mesh = p.mesh;
  mr.size = p.size;
  mr.color = p.color;
  return o;
}

// Four pieces round the zone's edge, `band` wide and `height` tall, standing on the ground.
void Rim(eng::World& w, eng::Object& zone, float width, float depth, float band, float height, eng::Color c,
         const char* name) {
  // The box is placed by its centre, so half the height is added: a rim 0.14 tall sits at -0.43
  // and its foot is on the ground.
  const float y = kGround + height / 2;
  // These two run a band past each end to fill the corners; the two sides below are only as long
  // as the zone, so the pieces meet without overlapping.
  Add(w, zone, name, {"box", {0, y, depth / 2 + band / 2}, {width + 2 * band, height, band}, c});
  Add(w, zone, name, {"box", {0, y, -depth / 2 - band / 2}, {width + 2 * band, height, band}, c});
  Add(w, zone, name, {"box", {width / 2 + band / 2, y, 0}, {band, height, depth}, c});
  Add(w, zone, name, {"box", {-width / 2 - band / 2, y, 0}, {band, height, depth}, c});
}

}  // namespace

void Hazard::Start() {
  eng::World& w = world();
  eng::Object& zone = object();
  const auto* box = zone.Get<eng::BoxCollider>();
  // Leaving before the flat patch is switched off keeps a zone without a box visible.
  if (!box) return;
  // The zone's own flat patch gives way to a look of the hazard itself.
  if (auto* flat = zone.Get<eng::MeshRenderer>()) flat->SetEnabled(false);
  // Sized from the collider, so the area drawn is the area HazardUnder tests.
  const float W = box->size.x, D = box->size.z;
  if (kind == "water" || kind == "ice") {
    const bool ice = kind == "ice";
    const eng::Color deep = ice ? eng::Color{0.1f, 0.22f, 0.36f, 1} : eng::Color{0.08f, 0.3f, 0.52f, 1};
    const eng::Color shallow = ice ? eng::Color{0.55f, 0.75f, 0.88f, 1} : eng::Color{0.25f, 0.6f, 0.75f, 1};
    const eng::Color shore = ice ? eng::Color{0.95f, 0.97f, 1.0f, 1} : eng::Color{0.78f, 0.7f, 0.52f, 1};
    // The flat layers sit 2 cm apart so that they do not flicker through each other. The deep
    // water is 0.8 smaller each way, leaving a 0.4 strip of shallows all round.
    Add(w, zone, "Shallows", {"plane", {0, kGround + 0.03f, 0}, {W, 1, D}, shallow});
    Add(w, zone, "Water", {"plane", {0, kGround + 0.05f, 0}, {W - 0.8f, 1, D - 0.8f}, deep});
    Rim(w, zone, W, D, 0.45f, 0.14f, shore, "Shore");
    // Ripples: short wavy lines, broken into dashes, scattered over the water
    // on a jittered grid, each drifting to and fro and fading in and out, so
    // they read as water and never as a bay's straight painted lines.
    const int cols = std::max(1, static_cast<int>((W - 1.2f) / 3.2f));
    // The 1.2 taken off is a 0.6 margin on each side. A 6 by 5 zone gets one column, and its 1.58
    // rows round down to 1 and are raised to 2.
    const int rows = std::max(2, static_cast<int>((D - 1.2f) / 2.4f));
    const eng::Color foam = ice ? eng::Color{0.9f, 0.96f, 1, 0.5f} : eng::Color{0.7f, 0.88f, 1, 0.5f};
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        // Numbers the ripples across the whole grid. Jitter and phase both come from it, so a zone
        // looks the same each time it is built.
        const int k = i * cols + j;
        const float jitter = static_cast<float>((k * 37) % 11) / 10.0f - 0.5f;  // -0.5 .. 0.5, fixed per ripple
        const float cellW = (W - 1.2f) / static_cast<float>(cols), cellD = (D - 1.2f) / static_cast<float>(rows);
        // The jitter shifts a ripple by at most 0.175 of its cell in x and 0.15 the opposite way
        // in z, enough to hide the grid.
        const float x = -W / 2 + 0.6f + cellW * (static_cast<float>(j) + 0.5f + 0.35f * jitter);
        const float z = -D / 2 + 0.6f + cellD * (static_cast<float>(i) + 0.5f - 0.3f * jitter);
        const float len = std::min(cellW * 0.8f, 1.4f + 0.4f * jitter);
        eng::Object& r = w.CreateObject("Ripple", &zone);
        r.SetLocalPosition({x, kGround + 0.07f, z});
        // One crest of a wave, in three dashes with gaps.
        constexpr int kDashes = 3;
        for (int d = 0; d < kDashes; ++d) {
          const float t0 = static_cast<float>(d) / kDashes, t1 = static_cast<float>(d + 1) / kDashes;
          // Maps 0..1 to half a sine wave centred on the ripple, 0.26 deep at its middle.
          auto at = [&](float t) { return eng::Vec3{len * (t - 0.5f), 0, 0.26f * std::sin(t * 3.14159265f)}; };
          const eng::Vec3 a = at(t0), b = at(t1), dir = b - a;
          // Each dash covers 72% of its stretch of the curve, which leaves the gaps.
          eng::Object& dash = Add(w, r, "Dash", {"plane", (a + b) * 0.5f, {eng::Length(dir) * 0.72f, 1, 0.12f}, foam});
          // The angle is negated because a positive turn about y carries +x towards -z; the factor
          // turns radians into degrees.
          dash.SetLocalRotation(eng::Quat::Euler({0, -std::atan2(dir.z, dir.x) * 57.2957795f, 0}));
        }
        auto& move = w.AddComponent<Ripple>(r);
        move.phase = static_cast<float>(k) * 1.7f;
        // Half the spare width of the cell, at most 0.35: a cell 1.5 wide holds a ripple 1.2 long
        // and lets it drift 0.15.
        move.reach = std::min(0.35f, std::max(0.0f, (cellW - len) / 2));
      }
  } else if (kind == "works") {
    Add(w, zone, "Dug", {"plane", {0, kGround + 0.03f, 0}, {W, 1, D}, {0.45f, 0.32f, 0.2f, 1}});
    Add(w, zone, "Trench", {"plane", {0, kGround + 0.05f, 0}, {W * 0.5f, 1, D * 0.6f}, {0.12f, 0.09f, 0.07f, 1}});
    // Red and white barrier boards on posts along each side.
    const float h = 0.9f;
    auto boards = [&](float len, bool alongX, float fixed) {
      // Whole boards, stretched to fit: a side of 5 gets four boards of 1.25, centred at -1.875,
      // -0.625, 0.625 and 1.875. Each has its post at its lower end.
      const int segs = std::max(1, static_cast<int>(len / 1.2f));
      for (int i = 0; i < segs; ++i) {
        const float c = -len / 2 + len * (static_cast<float>(i) + 0.5f) / static_cast<float>(segs);
        const eng::Color col = i % 2 ? eng::Color{0.95f, 0.95f, 0.95f, 1} : eng::Color{0.9f, 0.12f, 0.1f, 1};
        const float seg = len / static_cast<float>(segs);
        eng::Vec3 at = alongX ? eng::Vec3{c, kGround + h, fixed} : eng::Vec3{fixed, kGround + h, c};
        eng::Vec3 size = alongX ? eng::Vec3{seg, 0.25f, 0.06f} : eng::Vec3{0.06f, 0.25f, seg};
        Add(w, zone, "Board", {"box", at, size, col});
        eng::Vec3 post = alongX ? eng::Vec3{c - seg / 2, kGround + h / 2, fixed}
                                : eng::Vec3{fixed, kGround + h / 2, c - seg / 2};
        Add(w, zone, "Post", {"box", post, {0.08f, h, 0.08f}, {0.25f, 0.25f, 0.27f, 1}});
      }
    };
    boards(W, true, D / 2);
    boards(W, true, -D / 2);
    boards(D, false, W / 2);
    boards(D, false, -W / 2);
    // A quarter of the width either way puts the cones on the two edges of the trench, which is
    // half the zone wide.
    for (float fx : {-0.25f, 0.25f})
      Add(w, zone, "Cone", {"cone", {fx * W, kGround + 0.35f, 0}, {0.35f, 0.7f, 0.35f}, {1, 0.45f, 0.05f, 1}});
  } else {
    // A hole: a raised yellow lip, then walls going dark towards the bottom.
    Rim(w, zone, W, D, 0.3f, 0.1f, {0.95f, 0.75f, 0.1f, 1}, "Edge");
    // Any kind not named above ends up here too. The depth is only painted: the three sheets lie
    // 3, 5 and 7 cm above the ground, each smaller and darker than the one below.
    Add(w, zone, "Wall", {"plane", {0, kGround + 0.03f, 0}, {W, 1, D}, {0.3f, 0.27f, 0.24f, 1}});
    Add(w, zone, "Deeper", {"plane", {0, kGround + 0.05f, 0}, {W * 0.8f, 1, D * 0.8f}, {0.12f, 0.1f, 0.09f, 1}});
    Add(w, zone, "Bottom", {"plane", {0, kGround + 0.07f, 0}, {W * 0.6f, 1, D * 0.6f}, {0.02f, 0.02f, 0.02f, 1}});
  }
}

// The string chooses both the look built in Start and the words in FailReason, so the spellings
// must agree.
void Hazard::Describe(eng::TypeBuilder<Hazard>& t) { t.Field("kind", &Hazard::kind); }

void Ripple::Update() {
  eng::Object& o = object();
  // The home position is taken once and every offset is worked out from it, so the drift cannot
  // build up and carry the ripple away.
  if (!placed_) {
    x0_ = o.localPosition().x;
    z0_ = o.localPosition().z;
    placed_ = true;
  }
  // One sway to and fro takes about 10.5 s. The z motion is slower and half as wide, so the path
  // wanders instead of retracing one line.
  const float p = static_cast<float>(time().time) * 0.6f + phase;
  eng::Vec3 at = o.localPosition();
  at.x = x0_ + std::sin(p) * reach;
  at.z = z0_ + std::sin(p * 0.7f) * reach * 0.5f;
  o.SetLocalPosition(at);
  // Swings between 0.05 and 0.55, so a ripple never vanishes entirely. It replaces the alpha the
  // dashes were built with.
  const float alpha = 0.3f + 0.25f * std::sin(p * 1.3f);
  for (eng::Object* c : o.children())
    if (auto* mr = c->Get<eng::MeshRenderer>()) mr->color.a = alpha;
}

void Ripple::Describe(eng::TypeBuilder<Ripple>& t) { t.Field("phase", &Ripple::phase).Field("reach", &Ripple::reach); }

}  // namespace level
