#include "level/completion_view.h"

#include <limits>

#include "platform/engine/components.h"
#include "platform/engine/world.h"

namespace level {

namespace {
constexpr float kBack = 6.5f;      // metres out from the bay's way in
constexpr float kSide = 2.5f;      // a little to one side, so the car shows its shape
constexpr float kUp = 7.0f;        // high enough to look over walls and gantries
constexpr float kNearBay = 25.0f;  // a bay further off belongs to some other level
constexpr float kLookAtHeight = 0.6f;

const eng::Object* NearestBay(const eng::Object& car) {
  const eng::Object* best = nullptr;
  float bestDist = std::numeric_limits<float>::max();
  for (const eng::Object* o : car.world().FindAllWithTag("Finish")) {
    if (!o->activeInHierarchy()) continue;
    float d = eng::Length(o->position() - car.position());
    if (d < bestDist) {
      bestDist = d;
      best = o;
    }
  }
  return bestDist <= kNearBay ? best : nullptr;
}
}  // namespace

void FrameParkedCar(eng::Object& cam, const eng::Object& car) {
  const eng::Object* bay = NearestBay(car);
  // The bay's way in is at its local -Z; a car parked anyhow is seen from behind.
  eng::Vec3 back = bay ? bay->forward() * -1.0f : car.forward() * -1.0f;
  back.y = 0;
  if (eng::Length(back) < 1e-3f) back = {0, 0, -1};
  back = eng::Normalized(back);
  const eng::Vec3 side = eng::Cross({0, 1, 0}, back);
  const eng::Vec3 target = car.position() + eng::Vec3{0, kLookAtHeight, 0};
  const eng::Vec3 pos = target + back * kBack + side * kSide + eng::Vec3{0, kUp, 0};
  cam.SetPosition(pos);
  cam.SetRotation(eng::Quat::LookRotation(target - pos));
}

void PlaceIntroAt(eng::Object& rig, const eng::Object& lvl) {
  rig.SetPosition(lvl.position() + lvl.rotation() * rig.position());
  rig.SetRotation(lvl.rotation() * rig.rotation());
  if (auto* flight = rig.Get<eng::Animation>()) flight->Play();  // from the new place
}

}  // namespace level
