#include "level/bay_beacon.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "car/mechanics_parking.h"
#include "level/level_controller.h"
#include "level/park_moment.h"
#include "platform/engine/registry.h"

namespace level {

namespace {

constexpr float kLine = 0.3f;         // width of a lit outline line
constexpr float kArrowHeight = 2.6f;  // over the car's roof
constexpr float kArrowAhead = 1.6f;   // out towards the bay from the car's centre
constexpr float kScreenAspect = 16.0f / 9;
constexpr float kMargin = 0.9f;  // a bay at the very edge counts as off the screen

// One of the light column's nested pieces: its shape, its height and width as
// parts of the column's, and its alpha through a pulse. The inner ones are
// cones, so the glow thins as it rises instead of ending in a hard disc a
// higher camera sees as a lid.
struct Tier {
  const char* name;
  const char* mesh;
  float height, width, low, high;
};
constexpr Tier kColumn[] = {
    {"GlowColumn", "cylinder", 1.0f, 1.0f, 0.16f, 0.26f},
    {"GlowCore", "cone", 0.6f, 0.75f, 0.2f, 0.32f},
    {"GlowBase", "cone", 0.12f, 0.6f, 0.3f, 0.5f},
};

bool Under(const eng::Object* o, const eng::Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

eng::Object& Piece(eng::World& w, eng::Object* parent, const char* name, const char* mesh, eng::Vec3 at, eng::Vec3 size,
                   eng::Color c, float low, float high) {
  eng::Object& o = w.CreateObject(name, parent);
  o.SetLocalPosition(at);
  auto& mr = w.AddComponent<eng::MeshRenderer>(o);
  mr.mesh = mesh;
  mr.size = size;
  mr.color = c;
  auto& g = w.AddComponent<BayGlow>(o);
  g.color = c;
  g.low = low;
  g.high = high;
  return o;
}

}  // namespace

bool InView(eng::Vec3 camPos, eng::Quat camRot, float fovY, eng::Vec3 point) {
  const eng::Vec3 local = camRot.Inverse() * (point - camPos);
  if (local.z <= 0.1f) return false;
  const float ty = std::tan(fovY * 0.5f * 3.14159265f / 180) * kMargin;
  const float tx = ty * kScreenAspect;
  return std::fabs(local.x / local.z) < tx && std::fabs(local.y / local.z) < ty;
}

void BayBeacon::Update() {
  const Referee* r = Referee::current.get();
  if (!r || !r->object().activeInHierarchy()) return;
  eng::Object* shown = r->ShownLevel();
  if (shown && (!built_ || shown != level_)) Build(*shown);
  if (!built_) return;
  if (r->Parked() && !green_) {
    // The park: the bay's own lines and every lit piece turn green.
    green_ = true;
    for (const eng::ObjRef& m : markings_) {
      eng::Object* o = m.get();
      if (!o) continue;
      if (auto* gm = o->Get<eng::GroundMarking>()) gm->color = parkedGlow;
      for (eng::Object* c : o->children())
        if (auto* g = c->Get<BayGlow>()) {
          g->color = {parkedGlow.r, parkedGlow.g, parkedGlow.b, g->color.a};
          g->rate *= 2;
        }
    }
  }
  const eng::Object* car = world().FindWithTag("Player");
  PointArrow(r->Driving() && car && car->activeInHierarchy() ? car : nullptr);
  ClearTheView();
}

void BayBeacon::ClearTheView() {
  // A column of light seen from close by (the park's camera over the car, the
  // chase view driving in) would cover the screen: it fades as the camera
  // comes near and is gone inside fadeNear metres of it.
  const eng::Object* cam = topCamera_.Find(world());
  for (const eng::ObjRef& m : markings_) {
    const eng::Object* bay = m.get();
    if (!bay) continue;
    float k = 1;
    if (cam) {
      const eng::Vec3 d = cam->position() - bay->position();
      const float flat = std::sqrt(d.x * d.x + d.z * d.z);
      k = std::clamp((flat - fadeNear) / std::max(fadeFar - fadeNear, 0.01f), 0.0f, 1.0f);
    }
    for (eng::Object* c : bay->children()) {
      const auto* mr = c->Get<eng::MeshRenderer>();
      auto* g = c->Get<BayGlow>();
      if (!mr || !g || mr->mesh == "plane") continue;  // the outline stays
      g->fade = k;
      if (c->activeSelf() != (k > 0)) c->SetActive(k > 0);
    }
  }
}

void BayBeacon::Build(eng::Object& shown) {
  built_ = true;
  level_ = &shown;
  markings_.clear();
  eng::World& w = world();
  for (eng::Object* f : w.FindAllWithTag("Finish")) {
    if (!f->activeInHierarchy() || !Under(f, &shown)) continue;
    const eng::GroundMarking* gm = car::BayOf(w, *f);
    if (!gm) continue;
    eng::Object* bay = &gm->object();
    if (std::find(markings_.begin(), markings_.end(), eng::ObjRef(bay)) != markings_.end()) continue;
    markings_.emplace_back(bay);
    const float hw = gm->width / 2 + kLine, hd = gm->depth / 2 + kLine;
    const float y = 0.04f;
    // The outline, just outside the painted lines, all four sides.
    Piece(w, bay, "GlowLine", "plane", {-hw, y, 0}, {kLine, 1, hd * 2 + kLine}, glow, 0.35f, 0.95f);
    Piece(w, bay, "GlowLine", "plane", {hw, y, 0}, {kLine, 1, hd * 2 + kLine}, glow, 0.35f, 0.95f);
    Piece(w, bay, "GlowLine", "plane", {0, y, hd}, {hw * 2 - kLine, 1, kLine}, glow, 0.35f, 0.95f);
    Piece(w, bay, "GlowLine", "plane", {0, y, -hd}, {hw * 2 - kLine, 1, kLine}, glow, 0.35f, 0.95f);
    // A soft column of light, brightest at the bay and fainter as it rises:
    // nested columns standing on the ground, each shorter and narrower one
    // adding to the glow below it. Tall enough to show over the houses and
    // above the HUD's top row, where a bay dead ahead passes behind the level
    // number; the bright foot shows below it.
    const float rad = std::min(gm->width, gm->depth) * 0.5f;
    for (const Tier& t : kColumn) {
      const float h = columnHeight * t.height, d = rad * 2 * t.width;
      Piece(w, bay, t.name, t.mesh, {0, h / 2, 0}, {d, h, d}, glow, t.low, t.high);
    }
  }
  bays = static_cast<int32_t>(markings_.size());
  // The fail zones get the look of what they are.
  const char* kind = ModeHazard(Referee::current ? Referee::current->Info().mode : progress::Mode::Arcade);
  for (eng::Object* f : w.FindAllWithTag("fail"))
    if (f->activeInHierarchy() && Under(f, &shown) && !f->Get<Hazard>()) w.AddComponent<Hazard>(*f).kind = kind;
  if (!arrow_) {
    eng::Object& a = Piece(w, nullptr, "BayArrow", "arrow", {0, 0, 0}, {0.9f, 0.45f, 1.2f}, glow, 0.85f, 1.0f);
    a.SetActive(false);
    arrow_ = &a;
  }
}

void BayBeacon::PointArrow(const eng::Object* car) {
  eng::Object* a = arrow_.get();
  if (!a) return;
  const eng::Object* bay = nullptr;
  float best = std::numeric_limits<float>::max();
  if (car)
    for (const eng::ObjRef& m : markings_)
      if (const eng::Object* o = m.get()) {
        const float d = eng::Length(o->position() - car->position());
        if (d < best) {
          best = d;
          bay = o;
        }
      }
  bool show = false;
  if (bay) {
    const eng::Object* cam = topCamera_.Find(world());
    const auto* c = cam ? cam->Get<eng::Camera>() : nullptr;
    show = c && !InView(cam->position(), cam->rotation(), c->fov, bay->position());
  }
  arrowShown = show;
  if (a->activeSelf() != show) a->SetActive(show);
  if (!show) return;
  eng::Vec3 to = bay->position() - car->position();
  to.y = 0;
  if (eng::Length(to) < 1e-3f) return;
  to = eng::Normalized(to);
  a->SetPosition(car->position() + eng::Vec3{0, kArrowHeight, 0} + to * kArrowAhead);
  a->SetRotation(eng::Quat::LookRotation(to));
}

void BayBeacon::Describe(eng::TypeBuilder<BayBeacon>& t) {
  t.Field("glow", &BayBeacon::glow)
      .Field("parkedGlow", &BayBeacon::parkedGlow)
      .Field("columnHeight", &BayBeacon::columnHeight)
      .Field("fadeNear", &BayBeacon::fadeNear)
      .Field("fadeFar", &BayBeacon::fadeFar)
      .Field("arrowShown", &BayBeacon::arrowShown)
      .Field("bays", &BayBeacon::bays);
}

void BayGlow::Update() {
  auto* mr = object().Get<eng::MeshRenderer>();
  if (!mr) return;
  const float k = 0.5f + 0.5f * std::sin(static_cast<float>(time().realtime) * rate);
  mr->color = {color.r, color.g, color.b, (low + (high - low) * k) * fade};
}

void BayGlow::Describe(eng::TypeBuilder<BayGlow>& t) {
  t.Field("color", &BayGlow::color)
      .Field("low", &BayGlow::low)
      .Field("high", &BayGlow::high)
      .Field("rate", &BayGlow::rate)
      .Field("fade", &BayGlow::fade);
}

}  // namespace level
