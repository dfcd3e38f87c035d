/*
 * Holds the player's car at parking points by setting constraints on its rigid body, and finds the
 * painted bay for a spot. The trigger handlers apply the hold at once and start a timed sequence
 * that later releases the car or runs the lift. The lift points also switch off their own box, so
 * they fire once.
 */
#include "car/mechanics_parking.h"

#include "car/mechanics_common.h"

namespace car {

void IntermediatePoint::OnTriggerEnter(eng::Object& other) {
  if (!IsPlayer(other)) return;
  if (v_.showsMarker && FindPoint) FindPoint->SetActive(true);
  log().Write(kEnteredLog);
  // Started before the car is frozen and remembered, which works because the sequence waits 2 s
  // before it reads `car` or `entered_`.
  StartSequence(parkingpoint(), "parkingpoint");
  SetConstraints(&other, eng::kFreezeAll);
  entered_ = &other;
  if (!v_.carFromTag) car = &other;
}

eng::Task IntermediatePoint::parkingpoint() {
  co_await eng::WaitSeconds(2);
  if (v_.showsMarker && FindPoint) FindPoint->SetActive(false);
  // Without a "PParking" object the held car itself is released, so that it
  // never stays frozen for good.
  SetConstraints(car ? car.get() : entered_.get(), eng::kConstraintNone);
  if (parking1) world().Destroy(*parking1.get());  // at the end of the frame
  if (parking2) parking2->SetActive(true);
  if (v_.showsMarker && Finish1stArrow) Finish1stArrow->SetActive(false);
}

void Parking2Points::Start() { car = world().FindWithTag("PParking"); }

// FindPoint and Finish1stArrow are left out, since this version has showsMarker off and never uses
// them.
void Parking2Points::Describe(eng::TypeBuilder<Parking2Points>& t) {
  t.Field<eng::ObjRef>("parking1", &Parking2Points::parking1)
      .Field<eng::ObjRef>("parking2", &Parking2Points::parking2)
      .Field<eng::ObjRef>("car", &Parking2Points::car)
      .Sequence("parkingpoint", &Parking2Points::parkingpoint);
}

void Parking2Points_Mode::Describe(eng::TypeBuilder<Parking2Points_Mode>& t) {
  t.Field<eng::ObjRef>("FindPoint", &Parking2Points_Mode::FindPoint)
      .Field<eng::ObjRef>("parking1", &Parking2Points_Mode::parking1)
      .Field<eng::ObjRef>("parking2", &Parking2Points_Mode::parking2)
      .Field<eng::ObjRef>("Finish1stArrow", &Parking2Points_Mode::Finish1stArrow)
      .Field<eng::ObjRef>("car", &Parking2Points_Mode::car)
      .Sequence("parkingpoint", &Parking2Points_Mode::parkingpoint);
}

// Tries the spot itself, then its parents, and only then searches the world's objects.
const eng::GroundMarking* BayOf(const eng::World& w, const eng::Object& spot) {
  if (const auto* m = spot.Get<eng::GroundMarking>()) return m;
  if (const auto* m = spot.GetInParent<eng::GroundMarking>()) return m;
  constexpr float kReach = 6;  // metres, across the ground, from the spot to its deck's bay
  const eng::GroundMarking* best = nullptr;
  // Squared distances save the root, and starting from 36 makes the reach a strict limit: a bay 3
  // m by 4 m away (25) qualifies, one at exactly 6 m does not. Height is left out of the sum.
  float bestSq = kReach * kReach;
  const eng::Vec3 at = spot.position();
  for (const auto& sp : w.objects()) {
    const eng::Object& o = *sp;
    const auto* m = o.Get<eng::GroundMarking>();
    const auto* deck = m ? o.GetInParent<eng::RigidBody>() : nullptr;
    // Only a bay under an active kinematic body counts, so markings painted on fixed ground are
    // passed over however near.
    if (!deck || !deck->kinematic || !o.activeInHierarchy() || o.destroyed()) continue;
    const eng::Vec3 d = o.position() - at;
    if (const float sq = d.x * d.x + d.z * d.z; sq < bestSq) {
      bestSq = sq;
      best = m;
    }
  }
  return best;
}

void CarFreeze::OnTriggerEnter(eng::Object& other) {
  if (!IsPlayer(other) || OwnBoxSwitchedOff(*this)) return;
  log().Write(kEnteredLog);
  StartSequence(parkingpoint(), "parkingpoint");
  SetConstraints(&other, eng::kFreezePositionX);
  SwitchOffOwnBox(*this);
  ride_.Take(other);
}

eng::Task CarFreeze::parkingpoint() {
  co_await eng::WaitSeconds(0.5);
  SwitchOn(Lifter);
  while (Lifter && Lifter->isPlaying) co_await eng::NextFrame();
  // Ends the ride only; the X pin set on entry is a separate constraint, which CarUnFreez clears.
  ride_.Release();
}

void CarFreeze::Describe(eng::TypeBuilder<CarFreeze>& t) {
  t.Field("Lifter", &CarFreeze::Lifter).Sequence("parkingpoint", &CarFreeze::parkingpoint);
}

void CarUnFreez::OnTriggerEnter(eng::Object& other) {
  if (!IsPlayer(other) || OwnBoxSwitchedOff(*this)) return;
  log().Write(kEnteredLog);
  SetConstraints(&other, eng::kConstraintNone);
  SwitchOffOwnBox(*this);
}

void CarUnFreez::Describe(eng::TypeBuilder<CarUnFreez>&) {}

}  // namespace car
