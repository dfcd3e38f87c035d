/*
 * Makes small level props answer the player's car. The animation props share AnimationProp, which
 * walks the kSlots tables below both to switch the animations on and to describe the fields.
 * PointtoDestny is the exception: it works every frame and needs no trigger.
 */
#include "car/mechanics_props.h"

#include "progress/keys.h"

namespace car {

const AnimationSlot<BarrierTrigger> BarrierTrigger::kSlots[1] = {{"AnimCubes", &BarrierTrigger::AnimCubes}};
// Table order is switching order: AnimCubes first, then the tyres, whatever order the class
// declares them in.
const AnimationSlot<BarrierTrigger2> BarrierTrigger2::kSlots[5] = {{"AnimCubes", &BarrierTrigger2::AnimCubes},
                                                                   {"Tyre1", &BarrierTrigger2::Tyre1},
                                                                   {"Tyre2", &BarrierTrigger2::Tyre2},
                                                                   {"Tyre3", &BarrierTrigger2::Tyre3},
                                                                   {"Tyre4", &BarrierTrigger2::Tyre4}};
const AnimationSlot<HurdleUnlock> HurdleUnlock::kSlots[1] = {{"hurdleAnim", &HurdleUnlock::hurdleAnim}};

void ArrowOff::OnTriggerEnter(eng::Object& other) {
  if (IsPlayer(other) && Arrow) Arrow->SetActive(false);
}

void ArrowOff::Describe(eng::TypeBuilder<ArrowOff>& t) { t.Field("Arrow", &ArrowOff::Arrow); }

void SpikeSound::OnTriggerEnter(eng::Object& other) {
  // A stored value of 0 means sound is on.
  if (!IsPlayer(other) || prefs().GetInt(progress::kSound) != 0) return;
  if (spikeSound) spikeSound->Play();
}

void SpikeSound::Describe(eng::TypeBuilder<SpikeSound>& t) { t.Field("spikeSound", &SpikeSound::spikeSound); }

void PointtoDestny::Update() {
  destination = world().FindWithTag("Destny");
  if (!destination) return;
  // Height counts too: a target 3 m ahead and 3 m up tilts the pointer by 45 degrees.
  eng::Vec3 to = destination->position() - object().position();
  if (eng::Length(to) < 1e-4f) return;  // standing on it: no direction to take
  object().SetRotation(eng::Quat::LookRotation(to, {0, 1, 0}));
}

void PointtoDestny::Describe(eng::TypeBuilder<PointtoDestny>& t) {
  t.Field("destination", &PointtoDestny::destination);
}

}  // namespace car
