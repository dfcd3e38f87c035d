/*
 * Starts a platform or ramp animation when the player's car drives in and pins the car along Z for
 * a set time. OnTriggerEnter does the setup and starts PlayerMove, which waits and then releases
 * the object kept in entered. The two final classes differ in hold time and in whether the
 * "Charli" object is attached.
 */
#include "car/mechanics_platforms.h"

#include "car/mechanics_common.h"
#include "platform/engine/components.h"

namespace car {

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
  // Can be set after the sequence starts, because PlayerMove reads it only once the hold is over.
  entered = &other;
}

eng::Task PlatformTrigger::PlayerMove() {
  co_await eng::WaitSeconds(k_.holdSeconds);
  check = false;
  SetConstraints(entered.get(), eng::kConstraintNone);
}

void CarMoveWithAnim::Describe(eng::TypeBuilder<CarMoveWithAnim>& t) {
  // The described names differ from the members: PlayerPos is animated and newCAr is entered.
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
