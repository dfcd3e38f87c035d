/*
 * Runs a timed ride from a trigger box. The player's entry starts the animation, freezes the Z
 * position and swaps the car's input pointer for one the ride owns. Update refreshes that input
 * each frame and, for the kind that carries "Charli", moves the car along with the deck.
 * PlayerMove ends the ride after the hold time and hands the input pointer back.
 */
#include "car/mechanics_platforms.h"

#include "car/mechanics_common.h"
#include "platform/engine/components.h"
#include "platform/physics/physics.h"

namespace car {

void RideHold::Take(eng::Object& entered) {
  auto* c = entered.GetInParent<eng::CarController>();
  // Taking the same car twice would save held_ as the input to restore, and the player would never
  // get control back.
  if (!c || c->input == &held_) return;
  car_ = c;
  before_ = c->input;
  c->input = &held_;
  Hold();
}

void RideHold::Hold() {
  eng::CarController* c = car_.get();
  if (!c || c->input != &held_) return;
  // The car's own input goes back just for this call, so that CurrentInput answers for the
  // player's controls and not for the ride's.
  c->input = before_;
  const eng::ControlState* pressed = c->CurrentInput();
  c->input = &held_;
  held_ = {};
  if (!pressed) return;
  // In the automatic box the brake pedal selects reverse at rest and drives
  // in it, so there it holds the car by the handbrake instead.
  const bool automatic = eng::VehicleSettings::automaticGear && !c->semiAutomaticGear;
  held_.handbrake = pressed->handbrake || (automatic && pressed->brake > 0);
  if (!automatic) held_.brake = pressed->brake;
}

void RideHold::Release() {
  // An input that other code has installed meanwhile is left alone. A second call finds no car and
  // does nothing.
  if (eng::CarController* c = car_.get(); c && c->input == &held_) c->input = before_;
  car_ = nullptr;
  before_ = nullptr;
}

void PlatformTrigger::OnTriggerEnter(eng::Object& other) {
  if (!IsPlayer(other) || check || OwnBoxSwitchedOff(*this)) return;
  check = true;
  log().Write(kEnteredLog);
  if (k_.carriesCharli) Activecar = world().FindWithTag("Charli");
  if (animated)
    if (auto* anim = animated->Get<eng::Animation>()) anim->SetEnabled(true);
  SetConstraints(&other, eng::kFreezePositionZ);
  SwitchOffOwnBox(*this);
  if (k_.carriesCharli && Activecar) Activecar->SetParent(&object(), true);
  StartSequence(PlayerMove(), "PlayerMove");
  entered = &other;
  ride_.Take(other);
  deck_ = nullptr;
  if (const auto* c = other.GetInParent<eng::CarController>(); c && k_.carriesCharli && object().parent()) {
    deck_ = object().parent();
    car_ = &c->object();
    // Measured once, at entry: with an offset of 1 in x, a deck moving from 10 to 12 takes the car
    // from 11 to 13.
    onDeck_ = car_->position() - deck_->position();
  }
}

void PlatformTrigger::Update() {
  ride_.Hold();
  eng::Object *deck = deck_.get(), *car = car_.get();
  if (!check || !deck || !car) return;
  const eng::Vec3 at = car->position(), want = deck->position() + onDeck_;
  // Height stays the car's own, so the suspension and gravity still act on it.
  car->SetPosition({want.x, at.y, want.z});
  if (auto* body = car->Get<eng::RigidBody>()) {
    eng::Vec3 v = body->velocity;
    if (const auto* d = deck->Get<eng::RigidBody>()) v = {d->velocity.x, v.y, d->velocity.z};
    body->SetVelocity(v);
  }
}

eng::Task PlatformTrigger::PlayerMove() {
  co_await eng::WaitSeconds(k_.holdSeconds);
  check = false;
  deck_ = nullptr;
  SetConstraints(entered.get(), eng::kConstraintNone);
  ride_.Release();
}

void CarMoveWithAnim::Describe(eng::TypeBuilder<CarMoveWithAnim>& t) {
  t.Field<eng::ObjRef>("PlayerPos", &CarMoveWithAnim::animated)
      .Field<eng::ObjRef>("Activecar", &CarMoveWithAnim::Activecar)
      .Field<bool>("check", &CarMoveWithAnim::check)
      .Field<eng::ObjRef>("newCAr", &CarMoveWithAnim::entered)
      .Sequence("PlayerMove", &CarMoveWithAnim::PlayerMove);
}

void CarMoveWithAnim15::Describe(eng::TypeBuilder<CarMoveWithAnim15>& t) {
  t.Field<eng::ObjRef>("Ramp", &CarMoveWithAnim15::animated)
      .Field<bool>("check", &CarMoveWithAnim15::check)
      .Field<eng::ObjRef>("newCar", &CarMoveWithAnim15::entered)
      .Sequence("PlayerMove", &CarMoveWithAnim15::PlayerMove);
}

}  // namespace car
