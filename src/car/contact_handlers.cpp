/*
 * Turns the car's contacts into level results: a bay is rated and reported as reached, an obstacle
 * costs a chance, and a fail zone or the last lost chance raises the mode's failed flag. One
 * template serves the modes, and what differs between them (tags, sounds, delays) is read from a
 * constant table indexed by mode. Trigger and collision callbacks decide at once, while anything
 * that takes time runs as a sequence that waits and then writes to the flags, the body or the
 * sound source. The chance count is static per mode, so Start has to refill it before play.
 */
#include "car/contact_handlers.h"

#include <iterator>

#include "car/car_feedback.h"
#include "level/referee.h"
#include "platform/engine/registry.h"
#include "platform/physics/physics.h"

namespace car {

// Exact, case-sensitive match. Empty entries are unused slots and are skipped, so an empty tag
// matches nothing.
bool Tags::Has(std::string_view tag) const {
  for (auto t : tags)
    if (!t.empty() && t == tag) return true;
  return false;
}

bool TagRule::Matches(std::string_view tag, int32_t count) const {
  // In the Fun row, "cars" sounds at a count of 1 but not at 0, while "Hurdle" sounds at both.
  return always.Has(tag) || (count >= 1 && whileChances.Has(tag));
}

namespace {

// The family, one row per mode (in progress::Mode order).
constexpr HandlerMember kMembers[] = {
    {.mode = progress::Mode::Easy,
     .finish = {{"Finish"}},
     .obstacles = {{"Hurdle"}},
     .hitSound = {.whileChances = {{"Hurdle"}}},
     .endLog = {.whileChances = {{"Hurdle"}}},
     .finishDelay = 0.5},
    {.mode = progress::Mode::Fun,
     .finish = {{"Finish"}},
     .obstacles = {{"Hurdle", "hurdl", "cars"}},
     .hitSound = {.always = {{"Hurdle", "hurdl"}}, .whileChances = {{"cars"}}},
     .endLog = {.always = {{"Hurdle", "hurdl"}}, .whileChances = {{"cars"}}},
     .finishDelay = 0.5},
    {.mode = progress::Mode::Crismis,
     .finish = {{"Finish"}},
     .obstacles = {{"Hurdle", "hurdl", "cars"}},
     .hitSound = {.always = {{"Hurdle", "hurdl"}}, .whileChances = {{"cars"}}},
     .endLog = {.always = {{"Hurdle", "hurdl"}}, .whileChances = {{"cars"}}},
     .finishDelay = 0.3},
    {.mode = progress::Mode::Arcade,
     .finish = {{"Finish"}},
     .obstacles = {{"Hurdle", "hurdl", "cars"}},
     .hitSound = {.always = {{"Hurdle", "hurdl"}}, .whileChances = {{"cars"}}},
     .endLog = {.always = {{"Hurdle", "hurdl"}}, .whileChances = {{"cars"}}},
     .finishDelay = 0.3},
    {.mode = progress::Mode::Multi,
     .finish = {{"Finish", "aifinish"}},
     .obstacles = {{"Hurdle", "crash", "hurdl"}},
     .hitSound = {.always = {{"Hurdle", "hurdl"}}, .whileChances = {{"crash"}}},
     .endLog = {.always = {{"Hurdle", "crash"}}, .whileChances = {{"hurdl"}}},
     .finishDelay = 0.5},
    {.mode = progress::Mode::Drift,
     .finish = {{"Finish", "aifinish"}},
     .obstacles = {{"Hurdle", "crash", "hurdl"}},
     .hitSound = {.always = {{"Hurdle", "hurdl"}}, .whileChances = {{"crash"}}},
     .endLog = {.always = {{"Hurdle", "crash"}}, .whileChances = {{"hurdl"}}},
     .finishDelay = 0.5},
};
// HandlerMemberOf indexes the table by the mode's number without a range check, so a missing or
// misplaced row must stop the build.
static_assert(std::size(kMembers) == progress::kModeCount);
constexpr bool InModeOrder() {
  for (size_t i = 0; i < std::size(kMembers); ++i)
    if (static_cast<size_t>(kMembers[i].mode) != i) return false;
  return true;
}
static_assert(InModeOrder());

// The delays are in seconds; kChances is a number of hits.
constexpr double kFailDelay = 2.0;
constexpr double kHitHeld = 1.4;
constexpr double kFreezeAfterPark = 1.0;
constexpr int32_t kChances = 3;

}  // namespace

const HandlerMember& HandlerMemberOf(progress::Mode k) { return kMembers[static_cast<int>(k)]; }

template <progress::Mode K>
void ContactHandler<K>::Start() {
  // Whatever an earlier pause left behind, play runs at normal speed.
  time().timeScale = 1;
  count = kChances;
  // The hit sounds once per new contact, not again each time the 1.4 s hold
  // switches the source back on while the car still rubs the same obstacle.
  if (auto* h = hit.get()) h->playOnEnable = false;
}

template <progress::Mode K>
void ContactHandler<K>::OnTriggerEnter(eng::Object& other) {
  const HandlerMember& m = HandlerMemberOf(K);
  // A trigger bay counts on entry, without the finishDelay and the freeze that CollisionBegin
  // gives a solid one.
  if (m.finish.Has(other.tag())) {
    level::ParkRating::RateIn(world(), object(), other);
    Parked = true;
    level::FlagsOf(K).dropBool = true;
  }
  // A ride pins the car on the deck that carries it over the harbour: the
  // water it passes over is under the deck, not round the car.
  const auto* body = object().template Get<eng::RigidBody>();
  // Any constraint on the body counts as being carried; with no body, or none set, the fail zone
  // applies.
  const bool carried = body && body->constraints != 0;
  if (other.CompareTag("fail") && !carried) {
    StartSequence(FAIL(), "FAIL");
    log().Write("fail..");
  }
}

template <progress::Mode K>
eng::Task ContactHandler<K>::FAIL() {
  co_await eng::WaitSeconds(kFailDelay);
  level::FlagsOf(K).isFailed = true;
}

template <progress::Mode K>
void ContactHandler<K>::OnCollisionEnter(eng::Object& other) {
  // A solid spot is rated as it is touched, not after its delay.
  const HandlerMember& m = HandlerMemberOf(K);
  if (m.finish.Has(other.tag())) level::ParkRating::RateIn(world(), object(), other);
  if (m.obstacles.Has(other.tag()))
    if (auto* fb = CarFeedback::Of(object())) fb->Hit(other);
  // Matched before CollisionBegin is started, so the count here does not yet include this hit.
  if (m.hitSound.Matches(other.tag(), count)) freshContact_ = true;
  StartSequence(CollisionBegin(other.tag()), "CollisionBegin");
}

// The tag is taken by value: the sequence keeps its own copy across the waits, whatever becomes of
// the object touched.
template <progress::Mode K>
eng::Task ContactHandler<K>::CollisionBegin(std::string tag) {
  const HandlerMember& m = HandlerMemberOf(K);
  if (m.obstacles.Has(tag)) {
    --count;
    log().Write(std::to_string(count));
    // From 3, hits leave 2, 1 and 0, and the third raises the flag. Later hits go below zero and
    // raise it again.
    if (count <= 0) level::FlagsOf(K).isFailed = true;
  }
  if (m.finish.Has(tag)) {
    // With a finishDelay of 0.5 the bay is reported half a second after contact and the body turns
    // kinematic at 1.5 s.
    co_await eng::WaitSeconds(m.finishDelay);
    level::FlagsOf(K).dropBool = true;
    co_await eng::WaitSeconds(kFreezeAfterPark);
    if (auto* body = object().template Get<eng::RigidBody>()) body->SetKinematic(true);
  }
}

template <progress::Mode K>
void ContactHandler<K>::OnCollisionStay(eng::Object& other) {
  if (HandlerMemberOf(K).hitSound.Matches(other.tag(), count)) StartSequence(hitsound(), "hitsound");
}

template <progress::Mode K>
eng::Task ContactHandler<K>::hitsound() {
  if (auto* h = hit.get()) {
    h->SetEnabled(true);
    if (freshContact_) h->Play();
  }
  // Cleared after the first run, so runs started by OnCollisionStay keep the source enabled
  // without restarting the clip.
  freshContact_ = false;
  co_await eng::WaitSeconds(kHitHeld);
  // The reference is looked up again because the source may have gone during the wait.
  if (auto* h = hit.get()) h->SetEnabled(false);
}

template <progress::Mode K>
void ContactHandler<K>::OnCollisionExit(eng::Object& other) {
  if (HandlerMemberOf(K).endLog.Matches(other.tag(), count)) log().Write("exit");
}

template <progress::Mode K>
void ContactHandler<K>::Describe(eng::TypeBuilder<ContactHandler>& t) {
  t.Field("hit", &ContactHandler::hit)
      .Static("count", &ContactHandler::count)
      .Static("Parked", &ContactHandler::Parked)
      .Sequence("hitsound", &ContactHandler::hitsound)
      .Sequence("FAIL", &ContactHandler::FAIL);
}

// The member templates are defined in this source file, so each mode needs its instantiation here
// for other files to link. A new mode also needs a table row and a place in the RegisterHandlers
// list; the asserts check only the row.
template class ContactHandler<progress::Mode::Easy>;
template class ContactHandler<progress::Mode::Fun>;
template class ContactHandler<progress::Mode::Crismis>;
template class ContactHandler<progress::Mode::Arcade>;
template class ContactHandler<progress::Mode::Multi>;
template class ContactHandler<progress::Mode::Drift>;

}  // namespace car

namespace {
// Each mode's handler under the name its row of the mode table gives.
template <progress::Mode... M>
void RegisterHandlers(eng::Registry& r) {
  (r.Register<car::ContactHandler<M>>(progress::Info(M).handler), ...);
}
}  // namespace

void RegisterCarHandlers(eng::Registry& r) {
  r.Register<CarFeedback>("CarFeedback");
  RegisterHandlers<progress::Mode::Easy, progress::Mode::Fun, progress::Mode::Crismis, progress::Mode::Arcade,
                   progress::Mode::Drift, progress::Mode::Multi>(r);
}
