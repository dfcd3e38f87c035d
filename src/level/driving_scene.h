#pragma once
// Scene 7 holds both the road-sign quiz and the drift levels. The loader that
// sends the player there records which one was chosen; the scene's switch
// shows that half. A load that names neither (the rival list's Next) gets the quiz.
#include <cstdint>

#include "platform/engine/world.h"

class DrivingScene : public eng::Behaviour {
 public:
  enum Route : int32_t { kQuiz = 0, kDrift = 1 };
  static int32_t route;
  eng::ObjRef quiz, drift;  // the two halves of the scene
  void Awake() override;
  static void Describe(eng::TypeBuilder<DrivingScene>& t);
};
