/*
 * Times both cars into their bays and turns the times into the HUD's lead line and the complete
 * panel's result. The trigger records the rival's time and Update the player's; both start at -1
 * and are written once. Update picks the lead text in a fixed order: the player parked, the rival
 * parked, then progress by distance while both still drive.
 */
#include "race/race_result.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "level/level_clock.h"
#include "level/level_controller.h"
#include "platform/engine/catalogue.h"
#include "platform/engine/registry.h"
#include "platform/vehicle/vehicle.h"

namespace {

constexpr eng::Color kAhead{0.45f, 1, 0.5f, 1}, kBehind{1, 0.45f, 0.35f, 1};

// Distance over the ground: height is left out.
float Flat(eng::Vec3 a, eng::Vec3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", s);
  return buf;
}

// The rival on the lane: an active car tagged "cars" under the course.
const eng::Object* Rival(const eng::Object& course) {
  for (const eng::Object* c : course.children())
    if (c->activeInHierarchy() && c->CompareTag("cars") && c->Get<eng::CarController>()) return c;
  return nullptr;
}

// The player's bay: the shown level's spot.
const eng::Object* PlayerBay(eng::World& w) {
  for (const eng::Object* f : w.FindAllWithTag("Finish"))
    if (f->activeInHierarchy() && f->Get<eng::GroundMarking>()) return f;
  return nullptr;
}

}  // namespace

std::string RaceOutcome(double playerSeconds, double rivalSeconds) {
  if (rivalSeconds < 0) return N_("YOU PARKED FIRST!");
  const double by = std::fabs(playerSeconds - rivalSeconds);
  if (playerSeconds <= rivalSeconds) return eng::Fill(N_("YOU PARKED FIRST, BY %s s"), {Seconds(by)});
  return eng::Fill(N_("RIVAL PARKED FIRST, BY %s s"), {Seconds(by)});
}

// Falls back to world time when the level clock has no times to give.
double RaceResult::Clock() const {
  double e = 0, par = 0;
  return LevelClock::Times(e, par) ? e : time().time;
}

void RaceResult::OnTriggerEnter(eng::Object& other) {
  const auto* car = other.GetInParent<eng::CarController>();
  // The collider may belong to a child of the car, hence the search through its parents. Later
  // entries leave the first time standing.
  if (!car || !car->object().CompareTag("cars") || rivalTime >= 0) return;
  rivalTime = static_cast<float>(Clock());
}

void RaceResult::Update() {
  const level::Referee* r = level::Referee::current.get();
  const eng::Object* car = world().FindWithTag("Player");
  const eng::Object* parent = object().parent();
  if (!r || !car || !car->activeInHierarchy() || !parent) return;
  if (playerTime < 0 && r->Parked()) {
    playerTime = static_cast<float>(Clock());
    if (eng::Object* o = world().FindAny(resultText))
      if (auto* t = o->Get<eng::Text>()) t->text = RaceOutcome(playerTime, rivalTime);
  }
  auto* t = lead.get();
  if (!t) return;
  if (playerTime >= 0) {
    t->text = "";
    return;
  }
  if (rivalTime >= 0) {
    t->text = eng::Fill(N_("RIVAL PARKED %s"), {level::FormatTime(rivalTime)});
    t->color = kBehind;
    return;
  }
  // Who is nearer their own bay, as a share of where each began.
  const eng::Object* bay = PlayerBay(world());
  const eng::Object* rival = Rival(*parent);
  if (!bay || !rival) {
    t->text = "";
    return;
  }
  const float mine = Flat(car->position(), bay->position());
  const float theirs = Flat(rival->position(), object().position());
  // Taken once, when both cars and the bay are first found. The floor of 1 keeps the division
  // below from dividing by zero and stops this test from passing again.
  if (playerFrom_ <= 0) playerFrom_ = std::max(1.0f, mine);
  if (rivalFrom_ <= 0) {
    const eng::Object* s = rivalStart.get();
    rivalFrom_ = std::max(1.0f, s ? Flat(s->position(), object().position()) : theirs);
  }
  // Shares make routes of unequal length comparable: 15 left of 30 (0.5) leads 40 left of 60
  // (0.67).
  const bool ahead = mine / playerFrom_ <= theirs / rivalFrom_;
  t->text = ahead ? N_("YOU LEAD") : N_("RIVAL AHEAD");
  t->color = ahead ? kAhead : kBehind;
}

void RaceResult::Describe(eng::TypeBuilder<RaceResult>& t) {
  t.Field("rivalStart", &RaceResult::rivalStart)
      .Field("lead", &RaceResult::lead)
      .Field("resultText", &RaceResult::resultText)
      .Field("rivalTime", &RaceResult::rivalTime)
      .Field("playerTime", &RaceResult::playerTime);
}
