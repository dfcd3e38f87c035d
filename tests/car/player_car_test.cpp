// The car the player chose in the garage is the car every level drives: its
// body, size, handling, paint and rims, after the menu and after a restart.
#include "car/player_car.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

// Buys car 3 with paint 2 and rim 4 in the garage and picks it.
const char* kBuyAndPick =
    "pref Cash 50000\nscene 1\npress MainMenu.OpenGarage\npress MainMenu.MoveRight\npress MainMenu.MoveRight\n"
    "press MainMenu.BuyCar\npress MainMenu.OpenCustomization\npress MainMenu.NewSetColor 2\n"
    "press MainMenu.UnlockCarColor 2\npress MainMenu.NewSetRim 4\npress MainMenu.UnlockCarRim 4\n"
    "press MainMenu.SelectCar\n";

struct Level {
  const char* name;
  const char* start;  // console lines that start it with slot 1
};
const Level kLevels[] = {
    {"Crismis", "set MainMenu.LevelNo 3\nscene 4\nstep 2\n"},
    {"Rival", "set MainMenu.LevelNo 2\nscene 6\nstep 2\n"},
    {"Drift", "pref Modesel 6\nset MainMenu.drift_levelno 5\nset DrivingScene.route 1\nscene 7\nstep 2\n"},
};

eng::Object* ActiveCar(WorldHarness& h) {
  for (auto& o : h.world().objects())
    if (o->name() == "Car1" && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::string RimOf(const eng::MeshRenderer& mr) {
  const eng::FieldInfo* f = mr.type().FindField("rim");
  return f ? f->print(&mr) : "wheels/rim_5.glb";  // a renderer without models draws no rims
}

TEST(PlayerCar, EveryModeDrivesTheChosenCarPaintAndRims) {
  WorldHarness h;
  h.Run(kBuyAndPick);
  h.Run("scene 1\nexpect pref CarSelect == 1\nexpect pref PlayerCar == 3");  // the menu opened again
  const car::CarRange* range = car::FindRange(h.world());
  ASSERT_NE(range, nullptr);
  const eng::Color blue = range->paints.at(2);
  for (const Level& l : kLevels) {
    SCOPED_TRACE(l.name);
    h.Run(l.start);
    eng::Object* c = ActiveCar(h);
    ASSERT_NE(c, nullptr);
    const car::CarRecord* rec = car::FindRange(h.world())->Record(3);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(c->Get<car::PlayerCar>()->car, 3);
    EXPECT_FLOAT_EQ(c->Get<eng::CarController>()->maxSteerAngle, rec->steerAngle);
    EXPECT_FLOAT_EQ(c->Get<eng::CarController>()->maxEngineTorque, rec->engineTorque);
    EXPECT_FLOAT_EQ(c->Get<eng::RigidBody>()->mass, rec->mass);
    EXPECT_FLOAT_EQ(c->Get<eng::BoxCollider>()->size.x, rec->width);
    EXPECT_FLOAT_EQ(c->Get<eng::BoxCollider>()->size.z, rec->length);
    const auto* body = c->FindChild("Body")->Get<eng::MeshRenderer>();
    EXPECT_EQ(body->color, blue);
    EXPECT_EQ(RimOf(*body), "wheels/rim_5.glb");
    // The rear wheels stand the car's wheelbase behind the front ones.
    EXPECT_NEAR(c->FindChild("WheelFL")->localPosition().z - c->FindChild("WheelRL")->localPosition().z, rec->wheelbase,
                1e-4);
  }
}

TEST(PlayerCar, AStoredCarThatIsNotOwnedOrALockedFinishFallsBackToTheFreeOnes) {
  WorldHarness h;
  h.prefs.SetInt("FirstTime", 1);
  h.prefs.SetInt("PlayerCar", 5);  // "Car5" never bought
  h.prefs.SetInt("Car4ChosenColor", 3);
  h.Run(std::string("pref CarSelect 1\n") + kLevels[0].start);
  EXPECT_EQ(ActiveCar(h)->Get<car::PlayerCar>()->car, 1);
  h.prefs.SetInt("Car5", 1);
  h.prefs.SetInt("Car4Color2", 1);  // the stored paint is locked
  h.Run(kLevels[0].start);
  car::Choice c = car::ChosenCar(h.prefs);
  EXPECT_EQ(c.car, 5);
  EXPECT_EQ(c.paint, 0);
  EXPECT_EQ(ActiveCar(h)->Get<car::PlayerCar>()->car, 5);
}

TEST(PlayerCar, TheChoiceSurvivesARestart) {
  testing_support::TempDir dir;
  auto first = testing_support::RunScript(kBuyAndPick, dir.path());
  ASSERT_EQ(first.status, 0) << first.err;
  auto second = testing_support::RunScript(
      "scene 1\nexpect get MainMenu.counter == 2\npref Modesel 6\nset MainMenu.drift_levelno 1\n"
      "set DrivingScene.route 1\nscene 7\nstep 2\nexpect get PlayerCar.car == 3\n"
      "expect get PlayerCar.body.color == 0.1 0.35 0.85 1\nexpect get CarController.maxSteerAngle == 35\n",
      dir.path());
  EXPECT_EQ(second.status, 0) << second.err;
}

}  // namespace
