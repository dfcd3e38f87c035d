/*
 * Copies the level's start pose onto whichever cars the running controller holds, once, when the
 * level object starts; without a controller or a start point nothing moves.
 */
#include "level/player_position.h"

#include "platform/engine/registry.h"

namespace level {

template <progress::Mode K>
void PlayerPlacement<K>::Start() {
  // The controller's level start ran first and named itself in `instance`.
  LevelController<K>* ctrl = LevelController<K>::instance.get();
  eng::Object* start = playerPosition.get();
  if (!ctrl || !start) return;
  for (int k = 1; k <= 7; ++k) {
    eng::ObjRef* car = ctrl->PlacedField(k);
    eng::Object* o = car ? car->get() : nullptr;
    if (!o) continue;
    o->SetPosition(start->position());
    o->SetRotation(start->rotation());
  }
}

template <progress::Mode K>
void PlayerPlacement<K>::Describe(eng::TypeBuilder<PlayerPlacement>& t) {
  t.Field("playerPosition", &PlayerPlacement::playerPosition);
}

// The member bodies live in this file only, so a mode used elsewhere must be instantiated here or
// it fails to link.
template class PlayerPlacement<progress::Mode::Easy>;
template class PlayerPlacement<progress::Mode::Fun>;
template class PlayerPlacement<progress::Mode::Crismis>;
template class PlayerPlacement<progress::Mode::Arcade>;
template class PlayerPlacement<progress::Mode::Multi>;

}  // namespace level
