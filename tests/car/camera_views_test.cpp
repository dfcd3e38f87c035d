// The camera button's views: chase, top-down and bumper, kept across levels
// and restarts; the drift levels keep their fixed chase angles.
#include "car/camera_views.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

eng::ChaseCamera& Chase(WorldHarness& h) {
  return *static_cast<eng::ChaseCamera*>(h.world().LiveInstance(*h.world().registry().Find<eng::ChaseCamera>()));
}

eng::Object* ActiveCar(WorldHarness& h) {
  for (auto& o : h.world().objects())
    if (o->name() == "Car1" && o->activeInHierarchy()) return o.get();
  return nullptr;
}

const char* kArcade1 = "pref CarSelect 1\nset MainMenu.LevelNo 1\nscene 5\nstep\n";

TEST(CameraViews, NextCyclesAndTheChoiceSurvivesASceneLoad) {
  WorldHarness h;
  h.Run(std::string(kArcade1) +
        "expect get CameraViews.view == 0\nexpect get CameraViews.label.text == CHASE\n"
        "press CameraViews.Next\nexpect get CameraViews.view == 1\nexpect get CameraViews.label.text == TOP\n"
        "expect pref CameraView == 1\npress CameraViews.Next\nexpect get CameraViews.view == 2\n"
        "press CameraViews.Next\nexpect get CameraViews.view == 0\npress CameraViews.Next");
  EXPECT_FALSE(Chase(h).enabled());  // the chosen view places the camera, not the chase rig
  h.Run(
      "set MainMenu.LevelNo 1\nscene 2\nstep\nexpect get CameraViews.view == 1\nexpect get CameraViews.label.text == "
      "TOP");
  // A stored value out of range reads as the chase view.
  h.prefs.SetInt("CameraView", 7);
  h.Run(std::string(kArcade1) + "expect get CameraViews.view == 0");
  EXPECT_TRUE(Chase(h).enabled());
}

TEST(CameraViews, TheChoiceSurvivesARestart) {
  testing_support::TempDir dir;
  auto first = testing_support::RunScript(std::string(kArcade1) + "press CameraViews.Next\npress CameraViews.Next\n",
                                          dir.path());
  ASSERT_EQ(first.status, 0) << first.err;
  auto second = testing_support::RunScript(std::string(kArcade1) + "expect get CameraViews.view == 2\n", dir.path());
  EXPECT_EQ(second.status, 0) << second.err;
}

TEST(CameraViews, TopDownStaysAboveTheCarWhileItDrives) {
  WorldHarness h;
  h.prefs.SetInt("CameraView", 1);
  h.Run(std::string(kArcade1) + "step 80\ndrive 0.8 0 0.4");
  eng::Object* car = ActiveCar(h);
  ASSERT_NE(car, nullptr);
  eng::Object& cam = Chase(h).object();
  const eng::Vec3 start = car->position();
  for (int i = 0; i < 12; ++i) {
    h.Run("step 15");
    const eng::Vec3 c = car->position(), p = cam.position();
    SCOPED_TRACE(i);
    EXPECT_GT(p.y - c.y, 12.0f);
    EXPECT_LT(eng::Length(eng::Vec3{p.x - c.x, 0, p.z - c.z}), 4.0f);
    // It looks down at the car, which stays near the middle of the view.
    EXPECT_GT(eng::Dot(eng::Normalized(c - p), cam.forward()), 0.97f);
  }
  EXPECT_GT(eng::Length(car->position() - start), 5.0f) << "the car drove";
  // The bumper view sits at the car's nose, looking the way the car points.
  h.Run("press CameraViews.Next\nstep");
  EXPECT_GT(eng::Dot(cam.forward(), car->forward()), 0.98f);
  EXPECT_LT(eng::Length(cam.position() - car->position()), 4.0f);
}

// With the bay beside the car or just ahead, the top view looks back far
// enough that the bay stands in the upper part of the screen, above the
// wheel and the pedals.
TEST(CameraViews, TopDownKeepsANearBayAboveTheControls) {
  struct Case {
    const char* what;
    float side, ahead;  // the car's place from the bay, in the bay's frame
  } cases[] = {{"beside", 5.5f, 0}, {"just short of it", 4, -2}, {"beside, on the left", -5.5f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorldHarness h;
    h.prefs.SetInt("CameraView", 1);
    h.Run(std::string(kArcade1) + "step 10");
    eng::Object* car = ActiveCar(h);
    ASSERT_NE(car, nullptr);
    eng::Object* bay = nullptr;
    for (eng::Object* f : h.world().FindAllWithTag("Finish"))
      if (f->activeInHierarchy()) bay = f;
    ASSERT_NE(bay, nullptr);
    car->SetPosition(bay->TransformPoint({c.side, 0.5f, c.ahead}));
    car->SetRotation(bay->rotation());
    h.Run("step 2");
    eng::Object& cam = Chase(h).object();
    const eng::Vec3 local = cam.rotation().Inverse() * (bay->position() - cam.position());
    ASSERT_GT(local.z, 0) << "the bay is behind the camera";
    EXPECT_GT(local.y / local.z, 0.12f) << "the bay sits low on the screen, under the controls";
    EXPECT_LT(local.y / local.z, 0.5f) << "the bay is off the top of the screen";
  }
}

// Reversing, the chase view rises over the car so the guides behind it show,
// and comes back down once the car drives forward again.
TEST(CameraViews, ReversingRaisesTheChaseViewOverTheGuides) {
  WorldHarness h;
  h.Run(std::string(kArcade1) + "step 60");
  eng::Object* car = ActiveCar(h);
  ASSERT_NE(car, nullptr);
  eng::Object& cam = Chase(h).object();
  const float base = cam.position().y - car->position().y;
  h.Run("drive 0 1 0\nwait 2.5");
  EXPECT_GT(cam.position().y - car->position().y, base + 1.0f) << "the view did not rise";
  EXPECT_TRUE(h.Run("get DrivingAids.guidesShown") == "true\n");
  h.Run("drive 1 0 0\nwait 2");
  EXPECT_NEAR(cam.position().y - car->position().y, base, 0.5f) << "the view stayed up";
}

// The reverse flag outlives a level left at R, but the next level's car
// starts in drive: lever, raised view and guides wait for its own R. A flag
// raised in the new level (the console) still counts.
TEST(CameraViews, ALevelEnteredAfterReversingStartsInDrive) {
  WorldHarness h;
  h.Run(std::string(kArcade1) + "step 60\ncall GearSelector.Select 2\ndrive 0 0 0\nwait 1");
  ASSERT_TRUE(eng::Reversing(ActiveCar(h)->Get<eng::CarController>()));
  h.Run("set MainMenu.LevelNo 2\nscene 5\nstep 60");
  EXPECT_EQ(h.Run("get GearSelector.reverse"), "true\n") << "the flag is kept across scene loads";
  const eng::CarController* car = ActiveCar(h)->Get<eng::CarController>();
  EXPECT_FALSE(eng::Reversing(car));
  EXPECT_EQ(car->gear, 0);
  EXPECT_EQ(h.Run("get DrivingAids.guidesShown"), "false\n");
  h.Run("set GearSelector.reverse false\nstep\nset GearSelector.reverse true\nstep");
  EXPECT_TRUE(eng::Reversing(car));
}

TEST(CameraViews, DriftLevelsKeepTheirAnglesAndHideTheButton) {
  WorldHarness h;
  h.prefs.SetInt("CameraView", 1);
  h.Run(
      "pref CarSelect 1\npref Modesel 6\nset MainMenu.drift_levelno 1\nset DrivingScene.route 1\nscene 7\nstep 2\n"
      "expect get CameraViews.view == 0\nexpect active CameraBtn == 0\ncall CameraViews.Next\n"
      "expect get CameraViews.view == 0\nexpect get ChaseCamera.orbitX == -130\nexpect pref CameraView == 1");
  EXPECT_TRUE(Chase(h).enabled());
}

}  // namespace
