#include "level/parking_score.h"

#include <algorithm>
#include <cmath>

#include "car/mechanics_parking.h"
#include "level/level_clock.h"
#include "platform/engine/catalogue.h"
#include "platform/engine/registry.h"
#include "platform/physics/physics.h"
#include "progress/keys.h"

namespace level {

namespace {

// The worst a park may be and still earn the stars of its row; anything
// looser parks for one star. Speeds: 2 m/s is a walking roll, 4.5 m/s a
// brisk one; full throttle reaches the spot far faster.
struct Grade {
  int32_t stars;
  float maxAngle, maxOffset, maxSpeed;
};
// Rows run from strict to loose and StarsFor takes the first that fits, so their order matters. A
// park at 10 degrees, 0.2 m and 1 m/s fails the first row on angle and gets two stars from the
// second.
constexpr Grade kGrades[] = {
    {.stars = 3, .maxAngle = 6, .maxOffset = 0.35f, .maxSpeed = 2.0f},
    {.stars = 2, .maxAngle = 14, .maxOffset = 0.75f, .maxSpeed = 4.5f},
};

constexpr float kDefaultCarLength = 4.2f;
constexpr float kRadToDeg = 57.2957795f;

}  // namespace

ParkMeasure MeasurePark(eng::Vec3 carPos, eng::Quat carRot, eng::Vec3 carVelocity, eng::Vec3 bayPos, eng::Quat bayRot,
                        float depth, float carLength) {
  ParkMeasure m;
  eng::Vec3 cf = carRot * eng::Vec3{0, 0, 1}, bf = bayRot * eng::Vec3{0, 0, 1};
  cf.y = bf.y = 0;
  const float lc = eng::Length(cf), lb = eng::Length(bf);
  // An axis pointing almost straight up has no heading once y is dropped; the angle then stays 0
  // instead of being divided by nearly nothing.
  if (lc > 1e-4f && lb > 1e-4f) {
    // Driving in or reversing in is the same park: only the axis counts.
    const float c = std::clamp(std::fabs(eng::Dot(cf, bf)) / (lc * lb), 0.0f, 1.0f);
    // The clamp keeps rounding from pushing the cosine past 1, where acos gives NaN.
    m.angleDeg = std::acos(c) * kRadToDeg;
  }
  // In the bay's own frame x is the miss sideways and z the miss lengthwise. Depth 5.2 and length
  // 4.2 leave 0.5 of slack at either end, so z 0.8 counts as 0.3, and with x 0.4 the offset is
  // 0.5.
  const eng::Vec3 local = bayRot.Inverse() * (carPos - bayPos);
  const float slack = std::max(0.0f, (depth - carLength) / 2);
  const float along = std::max(0.0f, std::fabs(local.z) - slack);
  m.offset = std::sqrt(local.x * local.x + along * along);
  eng::Vec3 flat = carVelocity;
  flat.y = 0;
  m.speed = eng::Length(flat);
  return m;
}

int32_t StarsFor(const ParkMeasure& m, double elapsed, double par) {
  for (const Grade& g : kGrades) {
    if (m.angleDeg > g.maxAngle || m.offset > g.maxOffset || m.speed > g.maxSpeed) continue;
    // A park good enough for three stars but later than par stops at two; a par of 0 or below
    // switches the time check off.
    if (g.stars == 3 && par > 0 && elapsed > par) return 2;
    return g.stars;
  }
  return 1;
}

const char* StarWord(int32_t stars) {
  switch (stars) {
    case 3: return N_("Perfect!");
    case 2: return N_("Good");
    case 1: return N_("Parked");
    default: return "";
  }
}

void ParkingScore::OnEnable() { current_ = this; }

void ParkingScore::Start() {
  startedAt_ = time().time;
  stars = 0;
  Show();
}

namespace {

// What the car stands on, if that is a body that moves (a lift's or a
// platform's deck): the carrier whose speed the car's own is taken against.
const eng::RigidBody* Carrier(eng::World& w, const eng::Object& car) {
  eng::PhysicsWorld* p = eng::Physics(w);
  const auto* own = car.Get<eng::RigidBody>();
  if (!p || !own) return nullptr;
  eng::RayHit hit;
  eng::QueryOptions o;
  o.ignore = own;
  const eng::Vec3 up{0, 1, 0};
  if (!p->Raycast(car.position() + up * 0.5f, up * -1.0f, 1.5f, hit, o)) return nullptr;
  return hit.body && hit.body->kinematic ? hit.body : nullptr;
}

eng::Vec3 Flat(eng::Vec3 v) { return {v.x, 0, v.z}; }

// Off a carrier this long, the car has left it (a deck's edge may miss a frame's look).
constexpr double kOffCarrier = 0.5;

}  // namespace

void ParkingScore::Update() {
  const Referee* r = Referee::current.get();
  if (stars > 0 && !kept_ && r && &r->world() == &world() && r->Parked()) Keep();
  // The car's speed on what carries it: a ride up a lift or across on a
  // platform is the carrier's, the drive onto it the car's own.
  const eng::Object* car = nullptr;
  for (const eng::Object* o : world().FindAllWithTag("Player"))
    if (o->Get<eng::RigidBody>() && !car) car = o;
  const auto* body = car ? car->Get<eng::RigidBody>() : nullptr;
  if (!body || stars > 0) return;
  const double now = time().time;
  if (const eng::RigidBody* deck = Carrier(world(), *car)) {
    if (boardedAt_ < 0) {
      boardedAt_ = now;
      ridePeak_ = std::max(lastFree_[0], lastFree_[1]);
    }
    lastCarried_ = now;
    ridePeak_ = std::max(ridePeak_, eng::Length(Flat(body->velocity - deck->velocity)));
  } else if (boardedAt_ < 0 || now - lastCarried_ > kOffCarrier) {
    boardedAt_ = -1;
    lastFree_[1] = lastFree_[0];
    lastFree_[0] = eng::Length(Flat(body->velocity));
  }
}

void ParkingScore::Keep() {
  kept_ = true;
  const Referee* r = Referee::current.get();
  if (!r || r->LevelNumber() < 1) return;
  const std::string key = progress::BestStarsKey(r->Info().name, r->LevelNumber());
  if (prefs().GetInt(key) < stars) prefs().SetInt(key, stars);
}

void ParkingScore::Rate(const eng::Object& car, const eng::Object& spot) {
  if (stars > 0) return;
  // A level already lost rates nothing: the car rolling on into the bay
  // behind the fail panel has not parked.
  const Referee* r = Referee::current.get();
  const bool refereed = r && &r->world() == &world();
  if (refereed && !r->Armed()) return;
  const auto* marking = car::BayOf(world(), spot);
  const eng::Object& bay = marking ? marking->object() : spot;
  float length = kDefaultCarLength;
  if (const auto* box = car.Get<eng::BoxCollider>()) length = std::max(box->size.x, box->size.z);
  eng::Vec3 velocity;
  if (const auto* body = car.Get<eng::RigidBody>()) velocity = body->velocity;
  if (const eng::RigidBody* deck = Carrier(world(), car)) velocity = velocity - deck->velocity;
  ParkMeasure m = marking ? MeasurePark(car.position(), car.rotation(), velocity, bay.position(), bay.rotation(),
                                        marking->depth, length)
                          : ParkMeasure{.angleDeg = 0, .offset = 0, .speed = eng::Length(velocity)};
  // On a carrier, the car is rated on how it drove onto it as well.
  if (boardedAt_ >= 0) m.speed = std::max(m.speed, ridePeak_);
  angle = m.angleDeg;
  offset = m.offset;
  speed = m.speed;
  // The level clock knows when the car came into play and the level's par.
  double elapsed = time().time - startedAt_, levelPar = par;
  if (double e = 0, p = 0; LevelClock::Times(e, p) && p > 0 && par <= 0) {
    elapsed = e;
    levelPar = p;
  }
  stars = StarsFor(m, elapsed, levelPar);
  Show();
  // The best is kept once the level's watch has seen the park (Update): a
  // solid finish fails if the last chance goes in its wait. A bare world keeps none.
  if (refereed && r->Parked()) Keep();
}

void ParkingScore::Show() {
  const eng::Ref<eng::Image>* marks[] = {&Star1, &Star2, &Star3};
  for (int i = 0; i < 3; ++i)
    if (auto* img = marks[i]->get()) img->picture = i < stars ? "star_full" : "star_empty";
  if (auto* w = Word.get()) w->text = StarWord(stars);
}

void ParkingScore::Describe(eng::TypeBuilder<ParkingScore>& t) {
  t.Field("stars", &ParkingScore::stars)
      .Field("angle", &ParkingScore::angle)
      .Field("offset", &ParkingScore::offset)
      .Field("speed", &ParkingScore::speed)
      .Field("par", &ParkingScore::par)
      .Field("Star1", &ParkingScore::Star1)
      .Field("Star2", &ParkingScore::Star2)
      .Field("Star3", &ParkingScore::Star3)
      .Field("Word", &ParkingScore::Word);
}

}  // namespace level
