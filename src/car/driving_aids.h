#pragma once
// Parking aids on the player's car: guide lines on the ground behind it in
// reverse, showing where the rear wheels will go at the present steering
// angle, and front and rear parking sensors that beep faster as the nearest
// obstacle comes closer, with arcs on the ground round the bumper that is
// closing on it (green, then yellow, then red nearer in) and the distance in
// the HUD. Neither is told by colour alone: the guides' dashes shorten
// towards the car, more arcs light the nearer it is, and the HUD shows metres.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/world.h"

namespace car {

// Where a rear wheel `wheelX` metres right of the car's centre line goes
// while the car backs up `s` metres with the front wheels at `steerDeg`
// (positive right), in the car's frame with the rear axle at the origin.
eng::Vec3 ReversePathPoint(float wheelbase, float steerDeg, float wheelX, float s);

// Seconds between sensor beeps for an obstacle `distance` metres away: 0
// (silent) beyond `range`, shortest at arm's length.
float BeepInterval(float distance, float range);
// "1.2 m": the sensor's nearest obstacle as the HUD shows it.
std::string DistanceLabel(float metres);
// How many of a bumper's three arcs light for an obstacle `distance` metres
// off: 0 beyond `range`, 1 (the green, outer) in the far part, 2 with the
// yellow, 3 with the red next to the bumper.
int32_t ArcsLit(float distance, float range);

class DrivingAids final : public eng::Behaviour {
 public:
  float guideLength = 4.5f;   // metres behind the rear bumper
  int32_t guideSegments = 9;  // per side
  float sensorRange = 2.5f;   // metres from the bumpers
  float sensorSpeedKmh = 15;  // quicker than this the sensors keep quiet
  eng::Ref<eng::AudioSource> beep;

  // What the aids see, for the HUD and tests.
  bool guidesShown = false;
  float frontDistance = 0, rearDistance = 0;  // to the nearest obstacle; sensorRange: none
  float beepInterval = 0;                     // seconds; 0 silent
  int32_t frontArcs = 0, rearArcs = 0;        // arcs lit at each bumper (ArcsLit)

  void Start() override;
  void Update() override;
  static void Describe(eng::TypeBuilder<DrivingAids>& t);

 private:
  void PlaceGuides(bool show, float lift);
  void BuildArcs();
  void ShowArcs(float lift);
  void Sense();
  float Distance(bool front);
  float GroundLift();
  eng::Object* guides_ = nullptr;
  std::vector<eng::Object*> segments_;         // left side first, nearest first
  eng::Object* arcs_[2] = {nullptr, nullptr};  // front, rear: each holds Arc1 (nearest) .. Arc3
  eng::ObjRef readout_;                        // the HUD's sensor line, shown while something is in range
  eng::Ref<eng::Text> distanceText_;
  double nextBeep_ = 0;
};

}  // namespace car
