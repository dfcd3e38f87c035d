// The seven garage cars: their records follow the models' sizes, and on the
// same straight and the same turn they drive in the order their stats say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "car/player_car.h"
#include "parking_paths.h"
#include "platform/engine/json.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

// Starts Arcade level 1 (its car comes at once) driving garage car `n`, the
// car moved to a flat ground of its own, far from the level.
eng::Object& StartOnFlatGround(WorldHarness& h, int n) {
  h.prefs.SetInt("Car" + std::to_string(n), 1);
  h.prefs.SetInt("PlayerCar", n);
  h.Run("pref CarSelect 1\nset MainMenu.LevelNo 1\nscene 5\nstep");
  eng::Object& ground = h.world().CreateObject("Test Ground");
  ground.SetPosition({3000, -0.5f, 0});
  h.world().AddComponent<eng::BoxCollider>(ground).size = {600, 1, 600};
  eng::Object* car = nullptr;
  for (auto& o : h.world().objects())
    if (o->name() == "Car1" && o->activeInHierarchy()) car = o.get();
  EXPECT_NE(car, nullptr);
  car->SetPosition({3000, 0.05f, -250});
  car->SetRotation(eng::Quat::Euler({0, 0, 0}));
  if (auto* rb = car->Get<eng::RigidBody>()) rb->velocity = {0, 0, 0};
  h.Run("step 90");  // settles on its wheels and the race start lets it go
  return *car;
}

float Yaw(const eng::Object& o) {
  eng::Vec3 f = o.forward();
  return std::atan2(f.x, f.z);
}

struct Drive {
  float seconds40m;  // from standstill, full throttle
  float turnRadius;  // full lock at a walking pace
};

Drive TestDrive(int n) {
  Drive d{};
  {
    WorldHarness h;
    eng::Object& car = StartOnFlatGround(h, n);
    const eng::Vec3 start = car.position();
    h.Run("drive 1 0 0");
    int frames = 0;
    while (eng::Length(car.position() - start) < 40.0f && frames < 60 * 20) {
      h.Frames(1);
      ++frames;
    }
    d.seconds40m = static_cast<float>(frames) / 60.0f;
  }
  {
    WorldHarness h;
    eng::Object& car = StartOnFlatGround(h, n);
    auto* ctl = car.Get<eng::CarController>();
    // Hold about 10 km/h on full right lock, then read speed over yaw rate.
    auto hold = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        h.Run(ctl->speedKmh < 10.0f ? "drive 0.4 0 1" : "drive 0 0 1");
        h.Frames(1);
      }
    };
    hold(240);
    float yaw0 = Yaw(car), dist = 0;
    eng::Vec3 last = car.position();
    float turned = 0;
    for (int i = 0; i < 120; ++i) {
      hold(1);
      float y = Yaw(car);
      float dy = y - yaw0;
      if (dy > 3.14159f) dy -= 6.28318f;
      if (dy < -3.14159f) dy += 6.28318f;
      turned += dy;
      yaw0 = y;
      dist += eng::Length(car.position() - last);
      last = car.position();
    }
    d.turnRadius = std::fabs(turned) > 1e-3f ? dist / std::fabs(turned) : 1e9f;
  }
  return d;
}

// Indices of `v` from the smallest value up.
std::vector<int> Order(const std::vector<float>& v) {
  std::vector<int> idx(v.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(),
                   [&](int a, int b) { return v[static_cast<size_t>(a)] < v[static_cast<size_t>(b)]; });
  return idx;
}

TEST(CarRange, EachCarDrivesAsItsStatsSay) {
  WorldHarness h;
  h.Run("set MainMenu.LevelNo 1\nscene 5\nstep");
  const car::CarRange* range = car::FindRange(h.world());
  ASSERT_NE(range, nullptr);
  std::vector<float> accel, steering, times, radii;
  for (int n = 1; n <= car::kCars; ++n) {
    const car::CarStats s = car::StatsOf(*range->Record(n));
    accel.push_back(-s.acceleration);  // the best first, as the quickest time
    steering.push_back(-s.steering);   // the best first, as the tightest circle
    const Drive d = TestDrive(n);
    times.push_back(d.seconds40m);
    radii.push_back(d.turnRadius);
    SCOPED_TRACE("car " + std::to_string(n));
    EXPECT_LT(d.seconds40m, 10.0f);
  }
  std::ostringstream seen;
  for (size_t i = 0; i < times.size(); ++i)
    seen << "car " << i + 1 << ": 40 m in " << times[i] << " s, turn radius " << radii[i] << " m\n";
  EXPECT_EQ(Order(times), Order(accel)) << seen.str();
  EXPECT_EQ(Order(radii), Order(steering)) << seen.str();
  // The sports car and the hatchback feel different: a clear gap, not a rounding.
  EXPECT_LT(times[6], times[0] * 0.9f) << seen.str();
}

TEST(CarRange, RecordsFollowTheModelsSizes) {
  WorldHarness h;
  h.Run("scene 1");
  const car::CarRange* range = car::FindRange(h.world());
  ASSERT_NE(range, nullptr);
  auto parsed = eng::json::ParseFile(std::string(PARKING_DATA_DIR) + "/models/cars/cars.json", "cars.json");
  ASSERT_TRUE(parsed.root) << parsed.error;
  const eng::json::Node* cars = parsed.root->find("cars");
  ASSERT_TRUE(cars && cars->isArray());
  ASSERT_EQ(cars->items.size(), static_cast<size_t>(car::kCars));
  for (int n = 1; n <= car::kCars; ++n) {
    const car::CarRecord& r = *range->Record(n);
    const eng::json::Node& m = cars->items[static_cast<size_t>(n - 1)];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.model, m.find("model")->text);
    const std::pair<const char*, float> sizes[] = {{"length", r.length},        {"width", r.width},
                                                   {"height", r.height},        {"wheelbase", r.wheelbase},
                                                   {"track", r.track},          {"wheelRadius", r.wheelRadius},
                                                   {"wheelWidth", r.wheelWidth}};
    for (auto [key, v] : sizes) EXPECT_NEAR(v, m.find(key)->number, 1e-4) << key;
  }
  // The garage's palette buttons and the level car share one paint list.
  auto* menu = h.world().LiveInstance(*h.world().registry().Find("MainMenu"));
  ASSERT_NE(menu, nullptr);
  const eng::FieldInfo* colors = menu->type().FindField("colorsArray");
  ASSERT_EQ(colors->length(menu), static_cast<int>(range->paints.size()));
}

TEST(CarRange, BarsSpreadTheFiguresFromOneToFive) {
  const std::vector<float> all{150, 165, 180, 260};
  const struct {
    float v;
    int bars;
  } cases[] = {{150, 1}, {260, 5}, {205, 3}, {165, 2}};
  for (auto c : cases) EXPECT_EQ(car::Bars(c.v, all), c.bars) << c.v;
  EXPECT_EQ(car::Bars(5, {5, 5}), 3);  // all alike: the middle
}

}  // namespace
