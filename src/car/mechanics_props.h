#pragma once
// Level props that react to the player's car: animations switched on, an
// arrow hidden, a spike sound, and a pointer that faces the destination.
#include "car/mechanics_common.h"
#include "platform/engine/components.h"
#include "platform/engine/world.h"

namespace car {

// Props that switch animation components on when the car drives in. Each class
// lists its fields once, in the order they are switched on.
template <class D>
struct AnimationSlot {
  const char* name;
  eng::Ref<eng::Animation> D::*member;
};

template <class D>
class AnimationProp : public eng::Behaviour {
 public:
  void OnTriggerEnter(eng::Object& other) override {
    if (!IsPlayer(other)) return;
    for (const auto& s : D::kSlots) SwitchOn(static_cast<D&>(*this).*(s.member));
  }
  static void Describe(eng::TypeBuilder<D>& t) {
    for (const auto& s : D::kSlots) t.Field(s.name, s.member);
  }
};

class BarrierTrigger final : public AnimationProp<BarrierTrigger> {
 public:
  eng::Ref<eng::Animation> AnimCubes;
  static const AnimationSlot<BarrierTrigger> kSlots[1];
};

class BarrierTrigger2 final : public AnimationProp<BarrierTrigger2> {
 public:
  eng::Ref<eng::Animation> Tyre1, Tyre2, Tyre3, Tyre4, AnimCubes;
  static const AnimationSlot<BarrierTrigger2> kSlots[5];
};

class HurdleUnlock final : public AnimationProp<HurdleUnlock> {
 public:
  eng::Ref<eng::Animation> hurdleAnim;
  static const AnimationSlot<HurdleUnlock> kSlots[1];
};

class ArrowOff final : public eng::Behaviour {
 public:
  eng::ObjRef Arrow;
  void OnTriggerEnter(eng::Object& other) override;
  static void Describe(eng::TypeBuilder<ArrowOff>& t);
};

// Sounds on every entry while the sound setting is on.
class SpikeSound final : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> spikeSound;
  void OnTriggerEnter(eng::Object& other) override;
  static void Describe(eng::TypeBuilder<SpikeSound>& t);
};

// Faces the active object tagged "Destny", looked up every frame. With none
// active it holds the last direction it had.
class PointtoDestny final : public eng::Behaviour {
 public:
  eng::ObjRef destination;
  void Update() override;
  static void Describe(eng::TypeBuilder<PointtoDestny>& t);
};

}  // namespace car
