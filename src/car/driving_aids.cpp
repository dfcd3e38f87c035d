/*
 * Keeps a set of thin boxes on the ground round the car and turns raycast distances into arcs, a
 * HUD reading and beeps. Start builds the dashes and arcs once, hidden, as children of the car,
 * and from then on they are only moved, resized and switched. Each Update on the player's car
 * places the guides, then Sense fills frontDistance and rearDistance, then ShowArcs reads them, so
 * that order matters. A distance equal to sensorRange stands for no obstacle throughout, and the
 * free functions hold the arithmetic without any state.
 */
#include "car/driving_aids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "level/referee.h"
#include "platform/engine/catalogue.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "progress/keys.h"

namespace car {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kGuideWidth = 0.12f, kGuideHeight = 0.02f;
constexpr float kGuideLift = 0.04f;  // just above the ground
constexpr float kSensorHeight = 0.5f;
constexpr float kClosest = 0.3f;  // the beep is continuous from here in
constexpr float kFastBeep = 0.07f, kSlowBeep = 0.8f;
// Guide colours by distance, as a reversing camera draws them.
constexpr eng::Color kNear{0.95f, 0.2f, 0.15f, 1}, kMid{1.0f, 0.8f, 0.15f, 1}, kFar{0.3f, 0.9f, 0.35f, 1};
// The sensor's arcs round each bumper, nearest first: how far out from it,
// their colour, and the share of the range inside which each lights.
struct ArcLook {
  float out;
  eng::Color color;
  float within;
};
// The order, nearest first with growing `within`, is relied on by ArcsLit and ShowArcs. With a
// range of 2.5 m, red lights inside 0.625 m, yellow inside 1.375 m and green inside 2.5 m.
constexpr ArcLook kArcs[] = {{0.3f, kNear, 0.25f}, {0.7f, kMid, 0.55f}, {1.1f, kFar, 1.0f}};
constexpr int kArcSegments = 9;
constexpr float kArcWidth = 0.2f;
// Each arc is half an ellipse round the bumper whose centre sits this far
// inside the car, so its ends run back along the car's sides, where the chase
// view sees them past the bonnet.
constexpr float kArcInset = 0.45f;
constexpr float kArcSweep = 104;  // degrees each side of straight ahead

// How much of its stretch each dash fills: short near the car, long far off.
float DashFill(int i, int n) {
  // Judged at the middle of the dash. With 9 dashes, 0 to 2 (up to 0.28) are short, 3 to 5 (0.39
  // to 0.61) medium and 6 to 8 long; Start picks the colours by the same limits, so keep the two
  // in step.
  const float along = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
  return along < 0.34f ? 0.35f : along < 0.67f ? 0.65f : 0.95f;
}

}  // namespace

// `s` is the arc length run by the middle of the rear axle, not by the wheel. With wheelbase 2.5,
// 45 degrees, wheelX 0.5 and s 2.5: r is 2.5, theta 1 rad, k 2.0, and the wheel ends near x 1.42,
// z -1.68. Steering left makes r and theta negative, which mirrors the curve.
eng::Vec3 ReversePathPoint(float wheelbase, float steerDeg, float wheelX, float s) {
  const float t = std::tan(steerDeg * kPi / 180.0f);
  // Near zero steering the radius grows without limit, so the path is taken as straight before the
  // division.
  if (std::fabs(t) < 1e-4f) return {wheelX, 0, -s};
  // The car turns about a point on the rear axle line, R to the right.
  const float r = wheelbase / t;
  const float theta = s / r;
  const float k = r - wheelX;  // this wheel's radius about that point (signed)
  return {r - k * std::cos(theta), 0, -k * std::sin(theta)};
}

std::string DistanceLabel(float metres) {
  char s[16];
  std::snprintf(s, sizeof s, "%.1f", static_cast<double>(std::max(metres, 0.0f)));
  return eng::Fill(N_("%s m"), {s});
}

// The comparison is strict, so a distance equal to the range lights nothing, which is how "no
// obstacle" hides the arcs. At 1.0 m of 2.5 m, the yellow and green limits pass and the result is
// 2.
int32_t ArcsLit(float distance, float range) {
  int32_t lit = 0;
  for (const ArcLook& a : kArcs)
    if (distance < range * a.within) ++lit;
  return lit;
}

float BeepInterval(float distance, float range) {
  if (distance >= range) return 0;
  if (distance <= kClosest) return kFastBeep;
  return kFastBeep + (kSlowBeep - kFastBeep) * (distance - kClosest) / (range - kClosest);
}

void DrivingAids::Start() {
  guides_ = &world().CreateObject("Guides", &object());
  // PlaceGuides works out the same count again to index segments_, so guideSegments must not grow
  // after Start.
  const int n = std::max<int32_t>(guideSegments, 1);
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < n; ++i) {
      eng::Object& seg = world().CreateObject(std::string("Guide ") + (side ? "R" : "L") + std::to_string(i + 1),
                                              guides_);
      auto& mr = world().AddComponent<eng::MeshRenderer>(seg);
      mr.mesh = "box";
      float along = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
      mr.color = along < 0.34f ? kNear : along < 0.67f ? kMid : kFar;
      // PlaceGuides finds a dash at side * n + i, so the left side goes in whole before the right.
      segments_.push_back(&seg);
    }
  guides_->SetActive(false);
  BuildArcs();
  if (eng::Object* r = world().FindAny("Sensor")) {
    readout_ = r;
    if (eng::Object* d = r->FindChild("Distance")) distanceText_ = d->Get<eng::Text>();
    r->SetActive(false);
  }
}

// Without a box collider there is no bumper to draw round: arcs_ stays null and ShowArcs passes
// over it.
void DrivingAids::BuildArcs() {
  const auto* box = object().Get<eng::BoxCollider>();
  if (!box) return;
  const float half = box->size.z / 2, side = box->size.x / 2;
  for (int end = 0; end < 2; ++end) {
    const float dir = end == 0 ? 1.0f : -1.0f;
    eng::Object& group = world().CreateObject(end == 0 ? "SensorFront" : "SensorRear", &object());
    arcs_[end] = &group;
    for (size_t k = 0; k < std::size(kArcs); ++k) {
      eng::Object& arc = world().CreateObject("Arc" + std::to_string(k + 1), &group);
      // Half axes of the ellipse. The inset added to b cancels the one taken off the centre, so
      // straight ahead the arc lies exactly `out` beyond the bumper: half - 0.45 + (0.45 + 0.3) =
      // half + 0.3 for the red one.
      const float a = side + kArcs[k].out, b = kArcInset + kArcs[k].out;
      auto at = [&](int i) {
        // Runs from -104 to +104 degrees as i goes from 0 to kArcSegments. Past 90 the cosine
        // turns negative, which carries the ends back along the sides.
        const float t = (-kArcSweep + 2 * kArcSweep * static_cast<float>(i) / kArcSegments) * kPi / 180;
        return eng::Vec3{a * std::sin(t), 0, dir * (half - kArcInset + b * std::cos(t))};
      };
      for (int i = 0; i < kArcSegments; ++i) {
        const eng::Vec3 p = at(i), q = at(i + 1), d = q - p;
        eng::Object& seg = world().CreateObject("Segment", &arc);
        seg.SetLocalPosition((p + q) * 0.5f);
        // Yaw that lays the box's long z side along the chord from p to q.
        seg.SetLocalRotation(eng::Quat::Euler({0, std::atan2(d.x, d.z) * 180.0f / kPi, 0}));
        auto& mr = world().AddComponent<eng::MeshRenderer>(seg);
        mr.mesh = "box";
        mr.size = {kArcWidth, kGuideHeight, eng::Length(d) * 0.8f};  // gaps between, as a display's segments
        mr.color = kArcs[k].color;
      }
    }
    group.SetActive(false);
  }
}

void DrivingAids::Update() {
  auto* c = object().Get<eng::CarController>();
  if (!c || !object().CompareTag("Player")) return;
  // Once parked or failed, and while paused, the aids keep quiet.
  const bool driven = level::LevelDriven();
  const bool reversing = eng::Reversing(c);
  const float lift = driven ? GroundLift() : kGuideLift;
  PlaceGuides(driven && reversing, lift);
  if (driven) {
    Sense();
  } else {
    // Full range reads as no obstacle; zero would read as touching and light every arc. ShowArcs
    // still runs below, so whatever was lit in the last driven frame goes out.
    frontDistance = rearDistance = sensorRange;
    beepInterval = 0;
  }
  ShowArcs(lift);
}

// Casts from 1 m above the car's origin down its own up axis, so a hit at 1.0 m means the ground
// is level with the origin. A hit at 0.8 m puts the ground 0.2 m higher and gives a lift of 0.24.
float DrivingAids::GroundLift() {
  // On the ground, wherever the suspension holds the body.
  eng::PhysicsWorld* p = eng::Physics(world());
  if (!p) return kGuideLift;
  eng::QueryOptions o;
  o.ignore = object().Get<eng::RigidBody>();
  eng::RayHit hit;
  const eng::Vec3 up = object().rotation() * eng::Vec3{0, 1, 0};
  if (!p->Raycast(object().position() + up * 1.0f, up * -1.0f, 3.0f, hit, o)) return kGuideLift;
  return kGuideLift + (1.0f - hit.distance);
}

void DrivingAids::PlaceGuides(bool show, float lift) {
  guidesShown = show;
  if (!guides_) return;
  if (guides_->activeSelf() != show) guides_->SetActive(show);
  if (!show) return;
  // Not tested for null: `show` is true only after Update has found the controller.
  auto* c = object().Get<eng::CarController>();
  const auto* box = object().Get<eng::BoxCollider>();
  const float wb = c->wheelBase, track = c->track;
  // The car's origin is taken to lie midway between the axles. ReversePathPoint works from the
  // rear axle, so this offset is added back when a dash is placed.
  const float rearAxle = -wb / 2;
  const float rearBumper = box ? box->size.z / 2 : wb / 2 + 0.9f;
  // The path starts at the axle but the first dash starts at the bumper. A 4.4 m box on a 2.6 m
  // wheelbase gives 2.2 - 1.3 = 0.9 m to skip.
  const float overhang = std::max(rearBumper + rearAxle, 0.0f);  // bumper behind the axle
  const int n = std::max<int32_t>(guideSegments, 1);
  const float step = guideLength / static_cast<float>(n);
  for (int side = 0; side < 2; ++side) {
    const float x = (side ? 0.5f : -0.5f) * track;
    for (int i = 0; i < n; ++i) {
      eng::Object* seg = segments_[static_cast<size_t>(side * n + i)];
      eng::Vec3 a = ReversePathPoint(wb, c->steerAngle, x, overhang + step * static_cast<float>(i));
      eng::Vec3 b = ReversePathPoint(wb, c->steerAngle, x, overhang + step * static_cast<float>(i + 1));
      eng::Vec3 mid = (a + b) * 0.5f;
      eng::Vec3 d = b - a;
      seg->SetLocalPosition({mid.x, lift, mid.z + rearAxle});
      seg->SetLocalRotation(eng::Quat::Euler({0, std::atan2(d.x, d.z) * 180.0f / kPi, 0}));
      if (auto* mr = seg->Get<eng::MeshRenderer>())
        mr->size = {kGuideWidth, kGuideHeight, eng::Length(d) * DashFill(i, n)};
    }
  }
}

void DrivingAids::ShowArcs(float lift) {
  frontArcs = ArcsLit(frontDistance, sensorRange);
  rearArcs = ArcsLit(rearDistance, sensorRange);
  for (int end = 0; end < 2; ++end) {
    eng::Object* g = arcs_[end];
    if (!g) continue;
    const int32_t lit = end == 0 ? frontArcs : rearArcs;
    if (g->activeSelf() != (lit > 0)) g->SetActive(lit > 0);
    if (lit == 0) continue;
    // Just above the guides, so the two never share a depth.
    g->SetLocalPosition({0, lift + kGuideHeight, 0});
    // Arcs light from the outside in: one lit shows only Arc3, two add Arc2, three add Arc1.
    for (size_t k = 0; k < std::size(kArcs); ++k)
      if (eng::Object* a = g->FindChild("Arc" + std::to_string(k + 1)))
        a->SetActive(static_cast<int32_t>(std::size(kArcs) - k) <= lit);
  }
  const float nearest = std::min(frontDistance, rearDistance);
  const int32_t lit = ArcsLit(nearest, sensorRange);
  if (eng::Object* r = readout_.get())
    if (r->activeSelf() != (lit > 0)) r->SetActive(lit > 0);
  if (auto* t = distanceText_.get()) {
    t->text = lit > 0 ? DistanceLabel(nearest) : "";
    // One lit picks index 2 (green), three pick index 0 (red). The test for lit above 0 also keeps
    // the index inside the table.
    if (lit > 0) t->color = kArcs[std::size(kArcs) - static_cast<size_t>(lit)].color;
  }
}

// Returns the shortest of the three hits, or sensorRange when nothing is hit or there is no
// physics or box to measure with.
float DrivingAids::Distance(bool front) {
  eng::PhysicsWorld* p = eng::Physics(world());
  const auto* box = object().Get<eng::BoxCollider>();
  if (!p || !box) return sensorRange;
  const float half = box->size.z / 2, w = box->size.x / 2 * 0.85f;
  const float dir = front ? 1.0f : -1.0f;
  eng::QueryOptions o;
  o.ignore = object().Get<eng::RigidBody>();
  float best = sensorRange;
  // Three rays from each bumper: the corners and the middle.
  for (float x : {-w, 0.0f, w}) {
    // Each ray starts 5 cm inside the bumper, so an obstacle touching it is still met. The same 5
    // cm lengthens the ray and comes off the result, where a hit nearer than that counts as 0.
    const eng::Vec3 from = object().TransformPoint({x, kSensorHeight, dir * (half - 0.05f)});
    eng::RayHit hit;
    if (p->Raycast(from, object().rotation() * eng::Vec3{0, 0, dir}, sensorRange + 0.05f, hit, o))
      best = std::min(best, std::max(hit.distance - 0.05f, 0.0f));
  }
  return best;
}

void DrivingAids::Sense() {
  auto* c = object().Get<eng::CarController>();
  const bool slow = std::fabs(c->speedKmh) <= sensorSpeedKmh;
  frontDistance = slow ? Distance(true) : sensorRange;
  rearDistance = slow ? Distance(false) : sensorRange;
  beepInterval = BeepInterval(std::min(frontDistance, rearDistance), sensorRange);
  const double now = time().time;
  if (beepInterval <= 0) {
    // Keeps the next beep due at once, so a newly sensed obstacle sounds without a wait.
    nextBeep_ = now;
    return;
  }
  if (now < nextBeep_) {
    // Coming closer shortens the wait already running.
    nextBeep_ = std::min(nextBeep_, now + beepInterval);
    return;
  }
  nextBeep_ = now + beepInterval;
  // The beep plays only while the stored value is 0. The schedule above moves on either way.
  if (prefs().GetInt(progress::kSound) == 0)
    if (auto* s = beep.get()) s->Play();
}

// guidesShown and the entries from frontDistance on are results that Update overwrites; the others
// are settings.
void DrivingAids::Describe(eng::TypeBuilder<DrivingAids>& t) {
  t.Field("guideLength", &DrivingAids::guideLength)
      .Field("guideSegments", &DrivingAids::guideSegments)
      .Field("sensorRange", &DrivingAids::sensorRange)
      .Field("sensorSpeedKmh", &DrivingAids::sensorSpeedKmh)
      .Field("beep", &DrivingAids::beep)
      .Field("guidesShown", &DrivingAids::guidesShown)
      .Field("frontDistance", &DrivingAids::frontDistance)
      .Field("rearDistance", &DrivingAids::rearDistance)
      .Field("beepInterval", &DrivingAids::beepInterval)
      .Field("frontArcs", &DrivingAids::frontArcs)
      .Field("rearArcs", &DrivingAids::rearArcs);
}

}  // namespace car
