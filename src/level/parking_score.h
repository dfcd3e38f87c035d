#pragma once
// The parking rating: 1 to 3 stars for how the car came into its bay. The
// contact handler hands over the car and the touched spot the moment it
// parks; the rating reads the bay (its GroundMarking and pose), the car's pose
// and its speed then, shows the stars on the complete panel and keeps each
// level's best rating in the preference store, under the running level's
// mode and number (Referee::current).
#include <cstdint>
#include <string>

#include "level/referee.h"
#include "platform/engine/components.h"
#include "platform/engine/world.h"

namespace level {

// How the car stood in the bay when it touched the spot.
struct ParkMeasure {
  float angleDeg = 0;  // car axis against the bay's, 0..90 (either way in)
  float offset = 0;    // metres off the bay's centre (lengthwise slack removed)
  float speed = 0;     // m/s at the touch
};

// The car's measure in a bay `depth` long at `bayPos`/`bayRot`. A car shorter
// than the bay may stand anywhere in the spare length without loss.
ParkMeasure MeasurePark(eng::Vec3 carPos, eng::Quat carRot, eng::Vec3 carVelocity, eng::Vec3 bayPos, eng::Quat bayRot,
                        float depth, float carLength);

// Stars 1..3 for a measure. The third star also needs the level's par time
// when one is known (par > 0): finishing slower than par keeps it at two.
int32_t StarsFor(const ParkMeasure& m, double elapsed, double par);

// The word the complete panel shows beside the stars.
const char* StarWord(int32_t stars);

class ParkingScore final : public ParkRating {
 public:
  int32_t stars = 0;                       // 0 until parked
  float angle = 0, offset = 0, speed = 0;  // the measure behind the stars
  float par = 0;                           // seconds; 0 while the level has none
  eng::Ref<eng::Image> Star1, Star2, Star3;
  eng::Ref<eng::Text> Word;

  void OnEnable() override;
  void Start() override;
  // Watches the car's speed on what carries it, and keeps the best rating
  // once the level's watch has seen the park.
  void Update() override;
  // Rates this park once per level; later touches change nothing, and so
  // does a touch after the level has ended (failed).
  void Rate(const eng::Object& car, const eng::Object& spot) override;

  static void Describe(eng::TypeBuilder<ParkingScore>& t);

 private:
  double startedAt_ = 0;
  bool kept_ = false;           // the best rating is written
  double boardedAt_ = -1;       // when the car came onto a carrier (a lift's or platform's deck); -1 none
  double lastCarried_ = 0;      // the last time it stood on one
  float ridePeak_ = 0;          // its fastest speed relative to the carrier since then
  float lastFree_[2] = {0, 0};  // its speed on the ground in the last two frames before boarding
  void Show();
  void Keep();
};

}  // namespace level

using ParkingScore = level::ParkingScore;
