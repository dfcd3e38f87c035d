// The camera that takes over at a park shows the parked car, on any level of
// any mode: levels stand far apart in one scene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/math.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

struct Case {
  const char* ctrl;
  int scene;
  const char* levelNo;
  int level;
  int car;          // "CarSelect"
  int adsBefore;    // 4: the park is the ad break
  const char* cam;  // the camera that should take over, or "" for none
};

const Case kCases[] = {
    {"EasyParking", 2, "LevelNo", 7, 1, 0, "CompCam1"},
    {"EasyParking", 2, "LevelNo", 16, 2, 4, "CompCam2"},
    {"FunParking", 3, "LevelNo", 11, 1, 0, "CompCam1"},
    {"CrismisMode", 4, "LevelNo", 24, 1, 0, "CompCam1"},
    {"ArcadeMode", 5, "LevelNo", 9, 6, 4, "CompCam4"},
    {"MultiplayerMode_Parking", 6, "LevelNo", 15, 1, 0, "CompCam1"},
    {"Drift_Mode", 7, "drift_levelno", 18, 1, 0, "CompCam1"},
    {"Drift_Mode", 7, "drift_levelno", 4, 3, 0, "CompCam3"},
    // Slot 3 has no completion camera in Easy Parking; the car still stops.
    {"EasyParking", 2, "LevelNo", 5, 3, 0, ""},
};

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

TEST(CompletionCamera, FramesTheParkedCarOnEveryMode) {
  for (const Case& c : kCases) {
    const std::string car = "Car" + std::to_string(c.car);
    SCOPED_TRACE(std::string(c.ctrl) + " level " + std::to_string(c.level) + " " + car);
    WorldHarness h;
    std::string s = "pref CarSelect " + std::to_string(c.car) + "\npref adscount " + std::to_string(c.adsBefore) +
                    "\nset MainMenu." + c.levelNo + " " + std::to_string(c.level) + "\n";
    if (c.scene == 7) s += "set DrivingScene.route 1\n";
    s += "scene " + std::to_string(c.scene) + "\nstep\n";
    if (c.scene == 2 || c.scene == 3) s += "wait 5.1\n";
    h.Run(s);

    // Put the car in the level's bay, as a park leaves it.
    eng::Object* carObj = nullptr;
    for (auto& o : h.world().objects())
      if (o->name() == car && o->activeInHierarchy()) carObj = o.get();
    ASSERT_NE(carObj, nullptr);
    eng::Object* bay = nullptr;
    for (eng::Object* o : h.world().FindAllWithTag("Finish"))
      if (o->activeInHierarchy()) bay = o;
    ASSERT_NE(bay, nullptr);
    carObj->SetPosition(bay->position() + eng::Vec3{0, 0.05f, 0});
    carObj->SetRotation(bay->rotation());
    h.Run("contact enter Finish on " + car + "\nstep");

    EXPECT_EQ(Trim(h.Run("get " + std::string(c.ctrl) + "." + car + ".kinematic")), "true");
    if (!*c.cam) {
      for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(Trim(h.Run("get " + std::string(c.ctrl) + ".CompCam" + std::to_string(k) + ".active")), "false");
      continue;
    }
    h.Run("wait 2.1");  // the camera's move from the player's view ends on the car
    eng::Object* cam = h.world().Find(c.cam);
    ASSERT_NE(cam, nullptr);
    ASSERT_TRUE(cam->activeInHierarchy());
    const eng::Vec3 toCar = carObj->position() - cam->position();
    EXPECT_LT(eng::Length(toCar), 15.0f);
    EXPECT_GT(eng::Length(toCar), 4.0f);
    // Near the middle of the view: within a few degrees of where it looks.
    const float cosAngle = eng::Dot(eng::Normalized(toCar), cam->forward());
    EXPECT_GT(cosAngle, std::cos(8.0f * 3.14159265f / 180.0f));
  }
}

}  // namespace
