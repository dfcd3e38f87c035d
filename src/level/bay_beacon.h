#pragma once
// Finding the bay: its outline pulses and a soft column of light stands over
// it from the start, an arrow over the car points to it while it is off the
// screen, and at the park the whole of it turns green.
#include <vector>

#include "level/park_moment.h"
#include "platform/engine/components.h"
#include "platform/engine/world.h"

namespace level {

class BayBeacon final : public eng::Behaviour {
 public:
  eng::Color glow{1, 0.78f, 0.12f, 1};
  eng::Color parkedGlow{0.25f, 1, 0.4f, 1};
  float columnHeight = 10;
  // The light column fades out as the screen's camera comes within fadeFar
  // metres of it (flat), gone within fadeNear; the outline stays.
  float fadeNear = 5, fadeFar = 12;
  bool arrowShown = false;  // for tests: the arrow over the car is up
  int32_t bays = 0;         // bays lit in the shown level

  void Update() override;
  static void Describe(eng::TypeBuilder<BayBeacon>& t);

 private:
  bool built_ = false, green_ = false;
  const eng::Object* level_ = nullptr;
  std::vector<eng::ObjRef> markings_;
  eng::ObjRef arrow_;
  TopCamera topCamera_;
  void Build(eng::Object& shown);
  void PointArrow(const eng::Object* car);
  void ClearTheView();
};

// One lit piece of a bay (a line of its outline, its light column) or the
// arrow: pulses on its own, so the still scenery round it stays merged.
class BayGlow final : public eng::Behaviour {
 public:
  eng::Color color{1, 1, 1, 1};
  float low = 0.3f, high = 0.8f;  // alpha through a pulse
  float rate = 2.4f;              // pulses per second, times 2 pi
  float fade = 1;                 // times the alpha: the beacon fades it near the camera
  void Update() override;
  static void Describe(eng::TypeBuilder<BayGlow>& t);
};

// True when a point is inside the view of the camera at pos/rot with a
// vertical field of view `fovY` degrees on a 16:9 screen, a margin in.
bool InView(eng::Vec3 camPos, eng::Quat camRot, float fovY, eng::Vec3 point);

}  // namespace level

using BayBeacon = level::BayBeacon;
using BayGlow = level::BayGlow;
