#pragma once
// Scene 7 holds both the road-sign quiz and the drift levels; its switch shows
// the half progress::drivingRoute names.
#include <cstdint>

#include "platform/engine/world.h"

class DrivingScene : public eng::Behaviour {
 public:
  eng::ObjRef quiz, drift;  // the two halves of the scene
  void Awake() override;
  static void Describe(eng::TypeBuilder<DrivingScene>& t);
};
