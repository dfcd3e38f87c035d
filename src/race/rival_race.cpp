/*
 * Runs a race from the starting place to the win button. CheckpointWheels counts the car's wheels
 * inside a bay and writes the number to one of five static counters; GameManager_for2 reads those
 * counters each frame and starts a delayed check for every one that is satisfied. A check that
 * still holds after its wait reveals the next checkpoint, or the win button at the end of the
 * chain. Win then hands the car to the normal level finish. The other behaviours tint a sprite
 * from the same counters, align the course with the car, dress rivals and retire cars at the lane
 * end.
 */
#include "race/rival_race.h"

#include <array>
#include <cmath>

#include "car/player_car.h"
#include "platform/vehicle/vehicle.h"

// ---- Rival_PlayerPosition -------------------------------------------------------

void Rival_PlayerPosition::OnEnable() {
  // Array order gives the selection number: RivalSelection 3 activates cars[2], player3. A number
  // outside 1..6 activates none.
  const std::array<const eng::ObjRef*, 6> cars{&player1, &player2, &player3, &player4, &player5, &player6};
  int32_t chosen = prefs().GetInt("RivalSelection");
  if (chosen >= 1 && chosen <= 6)
    if (auto* c = cars[static_cast<size_t>(chosen - 1)]->get()) c->SetActive(true);
  auto* start = playerPosition.get();
  if (!start) return;
  // All the cars are moved, not just the chosen one, so whichever is active stands at the start.
  for (const eng::ObjRef* r : cars)
    if (auto* c = r->get()) {
      c->SetPosition(start->position());
      c->SetRotation(start->rotation());
    }
}

void Rival_PlayerPosition::Describe(eng::TypeBuilder<Rival_PlayerPosition>& t) {
  t.Field("playerPosition", &Rival_PlayerPosition::playerPosition)
      .Field("player1", &Rival_PlayerPosition::player1)
      .Field("player2", &Rival_PlayerPosition::player2)
      .Field("player3", &Rival_PlayerPosition::player3)
      .Field("player4", &Rival_PlayerPosition::player4)
      .Field("player5", &Rival_PlayerPosition::player5)
      .Field("player6", &Rival_PlayerPosition::player6);
}

// ---- GameManager_for2 -----------------------------------------------------------

int32_t GameManager_for2::parkingCounter4 = 0;
int32_t GameManager_for2::parkingCounter3 = 0;
int32_t GameManager_for2::parkingCounter2 = 0;
int32_t GameManager_for2::parkingCounter1 = 0;
int32_t GameManager_for2::Parkingcounter = 0;

namespace {

// The chain, first checkpoint first. `next` is empty for the last, which wins.
struct Stage {
  const char* counterName;
  int32_t* counter;
  // Members rather than objects, because the table is shared: Check resolves them against its own
  // manager.
  eng::ObjRef GameManager_for2::*point;
  eng::ObjRef GameManager_for2::*next;
  // Has to match a name registered in Describe, since Update starts the sequence by this string.
  const char* sequence;
  double wait;
};

// The order is fixed by the indexes the sequence methods pass to Check, and each next must be the
// point of the following row. Row 0 watches parkingCounter4 at fifthPoint and leads to Forthpoint,
// which row 1 watches.
const std::array<Stage, 5> kChain{{
    {"parkingCounter4", &GameManager_for2::parkingCounter4, &GameManager_for2::fifthPoint,
     &GameManager_for2::Forthpoint, "fifth_Check", 2},
    {"parkingCounter3", &GameManager_for2::parkingCounter3, &GameManager_for2::Forthpoint,
     &GameManager_for2::thirdpoint, "forth_Check", 2},
    {"parkingCounter2", &GameManager_for2::parkingCounter2, &GameManager_for2::thirdpoint,
     &GameManager_for2::seclastpoint, "Thir_Check", 2},
    {"parkingCounter1", &GameManager_for2::parkingCounter1, &GameManager_for2::seclastpoint,
     &GameManager_for2::Lastpoint, "Sec_check", 2},
    {"Parkingcounter", &GameManager_for2::Parkingcounter, &GameManager_for2::Lastpoint, nullptr, "Final_Check", 3},
}};

}  // namespace

int32_t* GameManager_for2::CounterNamed(std::string_view name) {
  for (const Stage& s : kChain)
    if (name == s.counterName) return s.counter;
  return nullptr;
}

void GameManager_for2::Start() {
  // The counters are static and outlive a manager, so values left by an earlier race would
  // otherwise start checks at once.
  for (const Stage& s : kChain) *s.counter = 0;
  won_ = false;
  if (auto* b = WinButton.get()) b->SetActive(false);
}

void GameManager_for2::Update() {
  log().Write(std::to_string(Parkingcounter));
  // Last checkpoint first; every frame at 4 starts one more check.
  for (auto s = kChain.rbegin(); s != kChain.rend(); ++s)
    if (*s->counter == kSatisfied) world().StartSequence(*this, s->sequence);
}

// Shared body of the five sequences. Update starts a new one on every satisfied frame, so several
// checks of the same stage can be waiting together; the later ones must cope with work already
// done, hence the tests on each reference.
eng::Task GameManager_for2::Check(size_t stage) {
  // The reference stays valid across the wait because kChain has static storage.
  const Stage& s = kChain[stage];
  co_await eng::WaitSeconds(s.wait);
  // The counter is read again after the wait, so a car that has rolled out of the bay by then gets
  // nothing from this check.
  if (*s.counter != kSatisfied) co_return;
  if (!s.next) {
    log().Write("WINNER");
    if (auto* b = WinButton.get()) b->SetActive(true);
    co_return;
  }
  if (auto* n = (this->*s.next).get()) n->SetActive(true);
  if (auto* p = (this->*s.point).get()) world().Destroy(*p);
}

eng::Task GameManager_for2::fifth_Check() { return Check(0); }
eng::Task GameManager_for2::forth_Check() { return Check(1); }
eng::Task GameManager_for2::Thir_Check() { return Check(2); }
eng::Task GameManager_for2::Sec_check() { return Check(3); }
eng::Task GameManager_for2::Final_Check() { return Check(4); }

void GameManager_for2::Win() {
  // The race ends the level the way the parking spot does: the car's contact
  // handler gets its finish trigger. Once per race; the check keeps re-showing the button.
  if (won_ || !WinButton || !WinButton->activeInHierarchy()) return;
  auto* tagged = world().FindWithTag("Player");
  auto* goal = finish.get();
  // Leaving here keeps won_ false, so a later press can still end the race.
  if (!tagged || !goal) return;
  // The contact handler sits on the car's root, beside its controller.
  auto* cc = tagged->GetInParent<eng::CarController>();
  // The tag may sit on a child of the car, so the controller's object is preferred and the tagged
  // object is the fallback.
  eng::Object& car = cc ? cc->object() : *tagged;
  // Set before the contact is sent, so a Win called from its handlers returns early.
  won_ = true;
  WinButton->SetActive(false);
  world().SendContact(eng::World::Contact::TriggerEnter, car, *goal);
}

void GameManager_for2::Describe(eng::TypeBuilder<GameManager_for2>& t) {
  t.Field("fifthPoint", &GameManager_for2::fifthPoint)
      .Field("Forthpoint", &GameManager_for2::Forthpoint)
      .Field("thirdpoint", &GameManager_for2::thirdpoint)
      .Field("seclastpoint", &GameManager_for2::seclastpoint)
      .Field("Lastpoint", &GameManager_for2::Lastpoint)
      .Field("WinButton", &GameManager_for2::WinButton)
      .Field("finish", &GameManager_for2::finish);
  for (const Stage& s : kChain) t.Static(s.counterName, s.counter);
  t.Op("Win", &GameManager_for2::Win)
      .Sequence("Final_Check", &GameManager_for2::Final_Check)
      .Sequence("Sec_check", &GameManager_for2::Sec_check)
      .Sequence("Thir_Check", &GameManager_for2::Thir_Check)
      .Sequence("forth_Check", &GameManager_for2::forth_Check)
      .Sequence("fifth_Check", &GameManager_for2::fifth_Check);
}

// ---- colorChanger ---------------------------------------------------------------

void colorChanger::Start() {
  // If pic is empty, sprite_ stays unset and Update does nothing.
  if (auto* p = pic.get()) sprite_ = p->Get<eng::SpriteRenderer>();
}

void colorChanger::Update() {
  auto* s = sprite_.get();
  if (!s) return;
  const std::array<int32_t, 5> counters{GameManager_for2::Parkingcounter, GameManager_for2::parkingCounter1,
                                        GameManager_for2::parkingCounter2, GameManager_for2::parkingCounter3,
                                        GameManager_for2::parkingCounter4};
  // Red is written with a red channel of 255, which draws as full red.
  for (int32_t c : counters)
    if (c == 0) s->color = {255, 0, 0, 1};
  // Runs after the red pass so that white wins: counters 0, 0, 3, 0, 0 end white, and only a set
  // with no positive value can stay red.
  for (int32_t c : counters)
    if (c >= 1) s->color = {1, 1, 1, 1};
}

void colorChanger::Describe(eng::TypeBuilder<colorChanger>& t) { t.Field("pic", &colorChanger::pic); }

// ---- CheckpointWheels -----------------------------------------------------------

void CheckpointWheels::Update() {
  int32_t* target = GameManager_for2::CounterNamed(counter);
  auto* bay = object().Get<eng::GroundMarking>();
  eng::Object* c = car ? car.get() : world().FindWithTag("Player");
  auto* cc = c ? c->GetInParent<eng::CarController>() : nullptr;
  // Starts from 0 each frame, so a missing bay or car reports no wheels instead of the last count.
  wheelsInside = 0;
  if (bay && cc) {
    const eng::Object& body = cc->object();
    // Where the vehicle puts the wheels: its wheel objects, else the wheelBase × track rectangle.
    const float hx = cc->track * 0.5f, hz = cc->wheelBase * 0.5f;
    // Front pair at +z, then the rear pair, in the car's own axes. A track of 1.6 and a wheelBase
    // of 2.6 give corners at x ±0.8 and z ±1.3.
    const std::array<eng::Vec3, 4> rect{{{-hx, 0, hz}, {hx, 0, hz}, {-hx, 0, -hz}, {hx, 0, -hz}}};
    const eng::Quat toBay = object().rotation().Inverse();
    for (size_t i = 0; i < rect.size(); ++i) {
      // The choice is made per wheel, so a car with a short list or an empty entry still has four
      // points tested.
      const eng::Object* wheel = i < cc->wheels.size() ? cc->wheels[i].get() : nullptr;
      eng::Vec3 at = wheel ? wheel->position() : body.TransformPoint(rect[i]);
      // Turning the offset into the bay's axes lets the bay stand at any angle. With a width of 3,
      // p.x may run from -1.5 to 1.5, edges included.
      eng::Vec3 p = toBay * (at - object().position());
      if (std::fabs(p.x) <= bay->width * 0.5f && std::fabs(p.z) <= bay->depth * 0.5f && std::fabs(p.y) <= height)
        ++wheelsInside;
    }
  }
  // Written every frame, zero included, so two enabled bays naming the same counter would
  // overwrite each other.
  if (target) *target = wheelsInside;
}

// Update no longer runs once disabled, so a full count left behind would go on starting checks.
void CheckpointWheels::OnDisable() {
  wheelsInside = 0;
  if (int32_t* target = GameManager_for2::CounterNamed(counter)) *target = 0;
}

void CheckpointWheels::Describe(eng::TypeBuilder<CheckpointWheels>& t) {
  t.Field("counter", &CheckpointWheels::counter)
      .Field("car", &CheckpointWheels::car)
      .Field("height", &CheckpointWheels::height)
      .Field("wheelsInside", &CheckpointWheels::wheelsInside);
}

// ---- RaceCourse -----------------------------------------------------------------

void RaceCourse::Update() {
  // The course is placed once and then stays put while the car drives away. Until a player car is
  // found, each frame tries again.
  if (anchored) return;
  auto* tagged = world().FindWithTag("Player");
  auto* cc = tagged ? tagged->GetInParent<eng::CarController>() : nullptr;
  if (!cc) return;
  const eng::Object& car = cc->object();
  eng::Vec3 f = car.forward();
  // Only the heading is kept, so a pitched car does not tilt the course. A forward of (1, 0, 0)
  // gives 90 degrees, and (0, 0, 1) gives 0.
  float yaw = std::atan2(f.x, f.z) * eng::kRad2Deg;
  eng::Vec3 at = car.position();
  // The course keeps its own height and takes only x and z from the car.
  object().SetPosition({at.x, object().position().y, at.z});
  object().SetRotation(eng::Quat::AxisAngle({0, 1, 0}, yaw));
  anchored = true;
}

void RaceCourse::Describe(eng::TypeBuilder<RaceCourse>& t) { t.Field("anchored", &RaceCourse::anchored); }

// ---- RivalLook -----------------------------------------------------------------

void RivalLook::Awake() {
  const car::CarRange* range = car::FindRange(world());
  // With no range or no record for this car, the object keeps the look it has.
  const car::CarRecord* r = range ? range->Record(car) : nullptr;
  if (r) car::Dress(object(), *r, &paint, rim);
  // Zero or less leaves the controller's own shift point in place.
  if (auto* c = object().Get<eng::CarController>(); c && shiftUpRPM > 0) c->shiftUpRPM = shiftUpRPM;
}

void RivalLook::Describe(eng::TypeBuilder<RivalLook>& t) {
  t.Field("car", &RivalLook::car)
      .Field("rim", &RivalLook::rim)
      .Field("paint", &RivalLook::paint)
      .Field("shiftUpRPM", &RivalLook::shiftUpRPM);
}

// ---- RaceLaneEnd ----------------------------------------------------------------

void RaceLaneEnd::OnTriggerEnter(eng::Object& other) {
  auto* car = other.GetInParent<eng::CarController>();
  // The tag is read from the controller's object, not from the part that touched the trigger, so
  // other vehicles pass through unaffected.
  if (!car || !car->object().CompareTag("cars")) return;
  car->object().SetActive(false);
  ++left;
}

void RaceLaneEnd::Describe(eng::TypeBuilder<RaceLaneEnd>& t) { t.Field("left", &RaceLaneEnd::left); }
