#pragma once
// What the level mechanics share: they react to the player's car only, reach
// its rigid body from the collider that entered, and some fire only once.
#include "platform/engine/world.h"
#include "platform/physics/physics.h"

namespace car {

inline constexpr const char* kPlayerTag = "Player";
inline constexpr const char* kEnteredLog = "Player a gya";

inline bool IsPlayer(const eng::Object& other) { return other.CompareTag(kPlayerTag); }

// The body on the object or its nearest parent that has one; nothing when the
// object is gone or carries none (a bare test object, a prop without physics).
inline eng::RigidBody* BodyOf(const eng::Object* o) { return o ? o->GetInParent<eng::RigidBody>() : nullptr; }

inline void SetConstraints(const eng::Object* o, int32_t mask) {
  if (eng::RigidBody* b = BodyOf(o)) b->SetConstraints(mask);
}

// A one-shot volume switches its own box collider off when it fires. Physics
// sends nothing through a switched-off collider; events from other sources
// (the console's `contact`) are held to the same rule here.
inline bool OwnBoxSwitchedOff(const eng::Component& self) {
  const auto* box = self.object().Get<eng::BoxCollider>();
  return box && !box->enabled();
}
inline void SwitchOffOwnBox(const eng::Component& self) {
  if (auto* box = self.object().Get<eng::BoxCollider>()) box->SetEnabled(false);
}

template <class C>
void SwitchOn(const eng::Ref<C>& c) {
  if (c) c->SetEnabled(true);
}

}  // namespace car
