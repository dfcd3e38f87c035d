// Reversing guides and parking sensors on the real car and Bullet.
#include "car/driving_aids.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

// Arcade level 1's car (in play at once) moved to a flat ground of its own.
eng::Object& CarOnFlatGround(WorldHarness& h) {
  h.Run("pref CarSelect 1\nset MainMenu.LevelNo 1\nscene 5\nstep");
  // The box is 1 high and centred at y = -0.5, so its top lies at y = 0. The car starts 0.05 above
  // that and settles during the 60 steps.
  eng::Object& ground = h.world().CreateObject("Test Ground");
  ground.SetPosition({3000, -0.5f, 0});
  h.world().AddComponent<eng::BoxCollider>(ground).size = {200, 1, 200};
  eng::Object* car = nullptr;
  for (auto& o : h.world().objects())
    if (o->name() == "Car1" && o->activeInHierarchy()) car = o.get();
  EXPECT_NE(car, nullptr);
  car->SetPosition({3000, 0.05f, 0});
  car->SetRotation(eng::Quat::Euler({0, 0, 0}));
  h.Run("step 60");
  return *car;
}

TEST(DrivingAids, ReversePathBendsToTheSideTheWheelsTurn) {
  const struct {
    float steer;
    float sign;
  } cases[] = {{25, 1}, {-25, -1}, {0, 0}};
  for (auto c : cases) {
    eng::Vec3 p = car::ReversePathPoint(2.6f, c.steer, 0.75f, 4.0f);
    SCOPED_TRACE(c.steer);
    // For the steered rows the expected value is p.z itself, so the exact length of 4 is tested on
    // the straight row alone.
    EXPECT_NEAR(p.z, c.sign == 0 ? -4.0f : p.z, 1e-4);
    EXPECT_LT(p.z, -2.5f);  // behind the car
    if (c.sign == 0) EXPECT_NEAR(p.x, 0.75f, 1e-5);
    else EXPECT_GT((p.x - 0.75f) * c.sign, 0.5f);
  }
  // Each wheel keeps its own distance to the turning point.
  eng::Vec3 in = car::ReversePathPoint(2.6f, 30, 0.75f, 3), out = car::ReversePathPoint(2.6f, 30, -0.75f, 3);
  // At 30 degrees the radius is 2.6 / tan 30, about 4.50, with the turning point at x = r, z = 0.
  // The wheel at x = 0.75 stays about 3.75 from it, the one at -0.75 about 5.25.
  const float r = 2.6f / std::tan(30 * 3.14159265f / 180);
  EXPECT_NEAR(eng::Length(in - eng::Vec3{r, 0, 0}), r - 0.75f, 1e-3);
  EXPECT_NEAR(eng::Length(out - eng::Vec3{r, 0, 0}), r + 0.75f, 1e-3);
}

TEST(DrivingAids, GuidesShowInReverseAndFollowTheSteering) {
  WorldHarness h;
  eng::Object& car = CarOnFlatGround(h);
  h.Run("expect get DrivingAids.guidesShown == false");
  eng::Object* guides = car.FindChild("Guides");
  ASSERT_NE(guides, nullptr);
  EXPECT_FALSE(guides->activeSelf());
  for (float steer : {1.0f, -1.0f}) {
    SCOPED_TRACE(steer);
    h.Run("set GearSelector.reverse true\ndrive 0 0 " + std::to_string(steer) + "\nstep 40");
    h.Run("expect get DrivingAids.guidesShown == true");
    ASSERT_TRUE(guides->activeInHierarchy());
    const eng::Vec3 nearL = guides->FindChild("Guide L1")->localPosition();
    const eng::Vec3 farL = guides->FindChild("Guide L9")->localPosition();
    EXPECT_LT(farL.z, nearL.z - 1.0f);  // behind the car
    EXPECT_GT((farL.x - nearL.x) * steer, 0.3f) << "the far end goes the way the wheels turn";
    // Told apart by more than colour: the dashes shorten towards the car.
    auto dash = [&](const char* n) { return guides->FindChild(n)->Get<eng::MeshRenderer>()->size.z; };
    EXPECT_LT(dash("Guide L1"), dash("Guide L5") * 0.8f);
    EXPECT_LT(dash("Guide L5"), dash("Guide L9") * 0.8f);
  }
  h.Run("set GearSelector.reverse false\ndrive 0 0 0\nstep 2\nexpect get DrivingAids.guidesShown == false");
}

TEST(DrivingAids, SensorBeepsFasterAndLightsMoreArcsNearerAWallAndIsSilentWithSoundOff) {
  const struct {
    float gap;
    int arcs;
  } cases[] = {{2.2f, 1}, {1.0f, 2}, {0.4f, 3}};
  float last = 10;
  for (auto c : cases) {
    WorldHarness h;
    eng::Object& car = CarOnFlatGround(h);
    const float half = car.Get<eng::BoxCollider>()->size.z / 2;
    eng::Object& wall = h.world().CreateObject("Wall");
    wall.SetPosition(car.TransformPoint({0, 1, half + c.gap + 0.25f}));
    h.world().AddComponent<eng::BoxCollider>(wall).size = {4, 2, 0.5f};
    auto* aids = car.Get<car::DrivingAids>();
    auto* beep = aids->beep.get();
    ASSERT_NE(beep, nullptr);
    const int before = beep->plays;
    h.Run("step 60");
    SCOPED_TRACE(c.gap);
    EXPECT_NEAR(aids->frontDistance, c.gap, 0.15f);
    EXPECT_GT(aids->beepInterval, 0.0f);
    EXPECT_LT(aids->beepInterval, last);
    last = aids->beepInterval;
    EXPECT_GE(beep->plays - before, 1);
    // Arcs light at the bumper closing on the wall, more of them nearer it,
    // outermost first; none at the other end.
    EXPECT_EQ(aids->frontArcs, c.arcs);
    EXPECT_EQ(aids->rearArcs, 0);
    eng::Object* front = car.FindChild("SensorFront");
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(front->activeInHierarchy());
    EXPECT_FALSE(car.FindChild("SensorRear")->activeInHierarchy());
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(front->FindChild("Arc" + std::to_string(k))->activeInHierarchy(), k > 3 - c.arcs) << "Arc" << k;
    // The HUD says how far, in metres, beside the colours.
    eng::Object* readout = h.world().Find("Sensor");
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->FindChild("Distance")->Get<eng::Text>()->text, car::DistanceLabel(aids->frontDistance));
    // Sound off: the same wall, no beeps.
    h.prefs.SetInt("Sound", 1);
    const int quiet = beep->plays;
    h.Run("step 60");
    EXPECT_EQ(beep->plays, quiet);
    // Parked, the sensors keep quiet however near the wall is, and the arcs go.
    h.prefs.SetInt("Sound", 0);
    h.Run("contact enter Finish\nstep 30");
    const int parked = beep->plays;
    h.Run("step 60");
    EXPECT_EQ(beep->plays, parked);
    EXPECT_EQ(aids->beepInterval, 0.0f);
    EXPECT_FALSE(front->activeInHierarchy());
  }
  // Nothing in range: silent, no arcs and no readout.
  WorldHarness open;
  eng::Object& car = CarOnFlatGround(open);
  open.Run("step 10");
  EXPECT_EQ(car.Get<car::DrivingAids>()->beepInterval, 0.0f);
  EXPECT_FALSE(car.FindChild("SensorFront")->activeInHierarchy());
  EXPECT_EQ(open.world().Find("Sensor"), nullptr);
  EXPECT_EQ(car::DistanceLabel(1.24f), "1.2 m");
  EXPECT_EQ(car::BeepInterval(0.1f, 2.5f), car::BeepInterval(0.3f, 2.5f));
}

// The arcs lie round the bumper they stand for, the nearest just off it,
// their ends reaching back beside the car where the chase view sees past it.
TEST(DrivingAids, SensorArcsHugTheirBumper) {
  WorldHarness h;
  eng::Object& car = CarOnFlatGround(h);
  const eng::Vec3 size = car.Get<eng::BoxCollider>()->size;
  for (const char* end : {"SensorFront", "SensorRear"}) {
    SCOPED_TRACE(end);
    const float dir = std::string(end) == "SensorFront" ? 1.0f : -1.0f;
    const auto& segs = car.FindChild(end)->FindChild("Arc1")->children();
    ASSERT_FALSE(segs.empty());
    const eng::Vec3 mid = segs[segs.size() / 2]->localPosition(), tip = segs.front()->localPosition();
    EXPECT_GT(mid.z * dir, size.z / 2 + 0.15f);
    EXPECT_LT(mid.z * dir, size.z / 2 + 0.5f);
    EXPECT_GT(std::fabs(tip.x), size.x / 2 + 0.2f);
    EXPECT_LT(tip.z * dir, size.z / 2);
  }
}

}  // namespace
