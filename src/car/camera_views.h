#pragma once
// The player's choice of view while driving: the chase camera, a top-down
// view over the car (the best for parking), or a bumper view. The intro,
// completion and assist cameras draw over whichever is chosen, as before; in
// the drift levels the chase camera keeps its fixed angles and the button hides.
#include <cstdint>

#include "platform/engine/components.h"
#include "platform/vehicle/vehicle.h"

namespace car {

class CameraViews final : public eng::Behaviour {
 public:
  enum View : int32_t { kChase = 0, kTopDown = 1, kBumper = 2, kViews = 3 };
  int32_t view = kChase;
  eng::ObjRef button;         // the HUD's camera button
  eng::Ref<eng::Text> label;  // its caption, naming the view
  float topHeight = 17;       // metres above the car
  float topBack = 1.0f;       // the camera a little behind where it looks
  float topLead = 3.0f;       // metres ahead of the car it looks at

  void Start() override;
  void Update() override;
  void Next();
  static void Describe(eng::TypeBuilder<CameraViews>& t);

 private:
  eng::ChaseCamera* Chase();
  void Apply();
  eng::Ref<eng::ChaseCamera> chase_;
  bool drift_ = false;
};

}  // namespace car
