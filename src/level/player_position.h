#pragma once
// Puts the cars at the start of the level being played. Each level object
// carries one; when it starts it moves every car of the running controller
// (active or not) onto its start point.
#include "level/level_controller.h"
#include "platform/engine/world.h"

namespace level {

template <progress::Mode K>
class PlayerPlacement final : public eng::Behaviour {
 public:
  eng::ObjRef playerPosition;  // the level's start point: world position and rotation
  void Start() override;
  static void Describe(eng::TypeBuilder<PlayerPlacement>& t);
};

}  // namespace level

using PlayerPosition = level::PlayerPlacement<progress::Mode::Easy>;
using PlayerPositionFun = level::PlayerPlacement<progress::Mode::Fun>;
using PlayerPositionChris = level::PlayerPlacement<progress::Mode::Crismis>;
using PlayerPositionArcade = level::PlayerPlacement<progress::Mode::Arcade>;
using PlayerPositionMulti = level::PlayerPlacement<progress::Mode::Multi>;
