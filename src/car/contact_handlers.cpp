/*
 * Turns the car's contacts into the result of a level: finish contacts set the mode's dropBool,
 * obstacles use up chances, and running out of them or entering a "fail" trigger sets isFailed.
 * One template serves six modes; the tags, delays and flags that differ come from the table row
 * that HandlerMemberOf picks. The engine callbacks do the immediate work and start sequences for
 * whatever must wait. The chance count is static, so it is shared by all handlers of one mode and
 * reset in Start.
 */
#include "car/contact_handlers.h"

#include "car/car_feedback.h"
#include "level/level_controller.h"
#include "level/parking_score.h"
#include "platform/engine/registry.h"
#include "platform/physics/physics.h"

namespace car {

// Empty slots are skipped, so unused places in a row never match an object with an empty tag.
bool Tags::Has(std::string_view tag) const {
  for (auto t : tags)
    if (!t.empty() && t == tag) return true;
  return false;
}

// Tags in the second set count only while at least one chance is left; those in the first match
// regardless.
bool TagRule::Matches(std::string_view tag, int32_t count) const {
  return always.Has(tag) || (count >= 1 && whileChances.Has(tag));
}

namespace {

// The family, one row per mode.
const HandlerMember kMembers[] = {
    // ParkingE
    {{{"Finish"}},
     {{"Hurdle"}},
     {{}, {{"Hurdle"}}},
     {{}, {{"Hurdle"}}},
     0.5,
     &EasyParking::dropBool,
     &EasyParking::isFailed},
    // ParkingF
    {{{"Finish"}},
     {{"Hurdle", "hurdl", "cars"}},
     {{{"Hurdle", "hurdl"}}, {{"cars"}}},
     {{{"Hurdle", "hurdl"}}, {{"cars"}}},
     0.5,
     &FunParking::dropBool,
     &FunParking::isFailed},
    // ParkingCrismis
    {{{"Finish"}},
     {{"Hurdle", "hurdl", "cars"}},
     {{{"Hurdle", "hurdl"}}, {{"cars"}}},
     {{{"Hurdle", "hurdl"}}, {{"cars"}}},
     0.3,
     &CrismisMode::dropBool,
     &CrismisMode::isFailed},
    // Arcadeparking
    {{{"Finish"}},
     {{"Hurdle", "hurdl", "cars"}},
     {{{"Hurdle", "hurdl"}}, {{"cars"}}},
     {{{"Hurdle", "hurdl"}}, {{"cars"}}},
     0.3,
     &ArcadeMode::dropBool,
     &ArcadeMode::isFailed},
    // ParkingDrift
    {{{"Finish", "aifinish"}},
     {{"Hurdle", "crash", "hurdl"}},
     {{{"Hurdle", "hurdl"}}, {{"crash"}}},
     {{{"Hurdle", "crash"}}, {{"hurdl"}}},
     0.5,
     &Drift_Mode::dropBool,
     &Drift_Mode::isFailed},
    // ParkingMultui
    {{{"Finish", "aifinish"}},
     {{"Hurdle", "crash", "hurdl"}},
     {{{"Hurdle", "hurdl"}}, {{"crash"}}},
     {{{"Hurdle", "crash"}}, {{"hurdl"}}},
     0.5,
     &MultiplayerMode_Parking::dropBool,
     &MultiplayerMode_Parking::isFailed},
};

constexpr double kFailDelay = 2.0;
// Longer than a frame by far, so lasting contact renews the hold many times before the first one
// runs out.
constexpr double kHitHeld = 1.4;
constexpr double kFreezeAfterPark = 1.0;
constexpr int32_t kChances = 3;

}  // namespace

// The kind is used directly as an index, so the table rows must stay in the order of the enum.
const HandlerMember& HandlerMemberOf(HandlerKind k) { return kMembers[static_cast<int>(k)]; }

template <HandlerKind K>
void ContactHandler<K>::Start() {
  // Whatever an earlier pause left behind, play runs at normal speed.
  time().timeScale = 1;
  count = kChances;
  // The hit sounds once per new contact, not again each time the 1.4 s hold
  // switches the source back on while the car still rubs the same obstacle.
  if (auto* h = hit.get()) h->playOnEnable = false;
}

template <HandlerKind K>
void ContactHandler<K>::OnTriggerEnter(eng::Object& other) {
  const HandlerMember& m = HandlerMemberOf(K);
  if (m.finish.Has(other.tag())) {
    // Rated before the flag is raised, while the car is still where it entered. A trigger finish
    // takes effect at once, unlike a solid one, which waits in CollisionBegin.
    ParkingScore::RateIn(world(), object(), other);
    Parked = true;
    *m.dropBool = true;
  }
  if (other.CompareTag("fail")) {
    StartSequence(FAIL(), "FAIL");
    log().Write("fail..");
  }
}

template <HandlerKind K>
eng::Task ContactHandler<K>::FAIL() {
  // The failure shows two seconds after entry; leaving the trigger meanwhile does not cancel it.
  co_await eng::WaitSeconds(kFailDelay);
  *HandlerMemberOf(K).isFailed = true;
}

template <HandlerKind K>
void ContactHandler<K>::OnCollisionEnter(eng::Object& other) {
  // A solid spot is rated as it is touched, not after its delay.
  const HandlerMember& m = HandlerMemberOf(K);
  if (m.finish.Has(other.tag())) ParkingScore::RateIn(world(), object(), other);
  if (m.obstacles.Has(other.tag()))
    if (auto* fb = CarFeedback::Of(object())) fb->Hit(other);
  // Tested before CollisionBegin is started, so the rule sees the chances left before this hit is
  // counted.
  if (m.hitSound.Matches(other.tag(), count)) freshContact_ = true;
  StartSequence(CollisionBegin(other.tag()), "CollisionBegin");
}

// The tag is taken by value because the sequence outlives the collision callback and must not
// depend on the other object still existing.
template <HandlerKind K>
eng::Task ContactHandler<K>::CollisionBegin(std::string tag) {
  const HandlerMember& m = HandlerMemberOf(K);
  if (m.obstacles.Has(tag)) {
    // Starting from 3, hits leave 2, 1 and 0, so the third one fails the level. Each new contact
    // costs a chance, even with the same obstacle.
    --count;
    log().Write(std::to_string(count));
    if (count <= 0) *m.isFailed = true;
  }
  if (m.finish.Has(tag)) {
    // With a delay of 0.5 the flag is set half a second after touching and the body is frozen at
    // 1.5 s, which gives the car time to settle. Moving off again does not stop either step.
    co_await eng::WaitSeconds(m.finishDelay);
    *m.dropBool = true;
    co_await eng::WaitSeconds(kFreezeAfterPark);
    if (auto* body = object().template Get<eng::RigidBody>()) body->SetKinematic(true);
  }
}

template <HandlerKind K>
void ContactHandler<K>::OnCollisionStay(eng::Object& other) {
  // Runs repeatedly while the contact lasts, so many hitsound sequences can overlap; freshContact_
  // lets just the first of them play the clip.
  if (HandlerMemberOf(K).hitSound.Matches(other.tag(), count)) StartSequence(hitsound(), "hitsound");
}

template <HandlerKind K>
eng::Task ContactHandler<K>::hitsound() {
  if (auto* h = hit.get()) {
    h->SetEnabled(true);
    if (freshContact_) h->Play();
  }
  // Cleared before the wait, otherwise sequences started during the hold would play the clip
  // again.
  freshContact_ = false;
  co_await eng::WaitSeconds(kHitHeld);
  // Looked up again because the source may have been destroyed during the wait.
  if (auto* h = hit.get()) h->SetEnabled(false);
}

template <HandlerKind K>
void ContactHandler<K>::OnCollisionExit(eng::Object& other) {
  if (HandlerMemberOf(K).endLog.Matches(other.tag(), count)) log().Write("exit");
}

template <HandlerKind K>
void ContactHandler<K>::Describe(eng::TypeBuilder<ContactHandler>& t) {
  t.Field("hit", &ContactHandler::hit)
      .Static("count", &ContactHandler::count)
      .Static("Parked", &ContactHandler::Parked)
      .Sequence("hitsound", &ContactHandler::hitsound)
      .Sequence("FAIL", &ContactHandler::FAIL);
}

// The member bodies live in this source file, so each kind must be instantiated here for other
// files to link against it.
template class ContactHandler<HandlerKind::E>;
template class ContactHandler<HandlerKind::F>;
template class ContactHandler<HandlerKind::Crismis>;
template class ContactHandler<HandlerKind::Arcade>;
template class ContactHandler<HandlerKind::Drift>;
template class ContactHandler<HandlerKind::Multui>;

}  // namespace car

// Ties each type to the name it is registered under. A new mode needs a line here as well as a
// table row and an instantiation above.
void RegisterCarHandlers(eng::Registry& r) {
  r.Register<CarFeedback>("CarFeedback");
  r.Register<ParkingE>("ParkingE");
  r.Register<ParkingF>("ParkingF");
  r.Register<ParkingCrismis>("ParkingCrismis");
  r.Register<Arcadeparking>("Arcadeparking");
  r.Register<ParkingDrift>("ParkingDrift");
  r.Register<ParkingMultui>("ParkingMultui");
}
