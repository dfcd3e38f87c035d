#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

// The race in the real rival parking scene: one course, laid out from the
// start point of whichever level is played.
TEST(RivalScene, EachLevelRunsItsOwnChainToTheWin) {
  for (int level : {1, 3}) {
    SCOPED_TRACE(level);
    testing_support::WorldHarness h;
    h.prefs.SetInt("CarSelect", 1);
    h.prefs.SetInt("RivalSelection", 4);
    h.Run("set MainMenu.LevelNo " + std::to_string(level) + "\nscene 6\ndt 0.05\nstep 2");
    eng::World& w = h.world();
    eng::Object* tagged = w.FindWithTag("Player");
    ASSERT_NE(tagged, nullptr);
    ASSERT_NE(tagged->GetInParent<eng::CarController>(), nullptr);
    eng::Object* car = &tagged->GetInParent<eng::CarController>()->object();
    eng::Object* start = w.Find("RivalStart");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(h.Run("active Rival4"), "1\n");
    EXPECT_NEAR(w.Find("Rival4")->position().x, start->position().x, 1e-3f);
    // The chain sits in front of this level's player start.
    EXPECT_NEAR(start->position().x - car->position().x, -7.0f, 0.1f);
    for (int bay = 1; bay <= 5; ++bay) {
      eng::Object* b = w.Find("Checkpoint" + std::to_string(bay));
      ASSERT_NE(b, nullptr) << bay;
      car->SetPosition(b->position() + eng::Vec3{0, 0.05f, 0});
      car->SetRotation(b->rotation());
      h.Run("step");
      EXPECT_EQ(h.Run("get CheckpointWheels.wheelsInside"), "4\n") << bay;
      h.Run(bay < 5 ? "wait 2.2" : "wait 3.2");
    }
    EXPECT_NE(h.Run("log").find("WINNER"), std::string::npos);
    int cash = std::stoi(h.Run("pref Cash"));
    h.Run("press WinButton\nwait 6");
    EXPECT_EQ(std::stoi(h.Run("pref Cash")), cash + 500);
    EXPECT_EQ(h.Run("pref multiComplete"), "1\n");
  }
}

}  // namespace

namespace {

// Driven with the car's own controls: creep up to each bay, stop in it, hold.
TEST(RivalScene, DrivingIntoEachBayWinsTheRace) {
  testing_support::WorldHarness h;
  h.prefs.SetInt("CarSelect", 1);
  h.Run("set MainMenu.LevelNo 1\nscene 6\ndt 0.02\nstep 5");
  eng::World& w = h.world();
  auto* cc = w.FindWithTag("Player")->GetInParent<eng::CarController>();
  ASSERT_NE(cc, nullptr);
  eng::Object& car = cc->object();
  for (int bay = 1; bay <= 5; ++bay) {
    SCOPED_TRACE(bay);
    eng::ObjRef b = w.Find("Checkpoint" + std::to_string(bay));
    ASSERT_TRUE(b);
    float target = b->position().z;
    // Creep forward, brake short of the middle of the bay, then let it stand.
    for (int frame = 0; frame < 1500 && car.position().z < target - 0.5f; ++frame)
      h.Run(cc->speedKmh < 7 ? "drive 0.35 0 0\nstep" : "drive 0 0 0\nstep");
    for (int frame = 0; frame < 300 && cc->speedKmh > 0.3f; ++frame) h.Run("drive 0 1 0\nstep");
    h.Run("drive 0 0 0\nstep 10");
    EXPECT_EQ(h.Run("get CheckpointWheels.wheelsInside"), "4\n")
        << "car at " << car.position().z << ", bay at " << target;
    h.Run(bay < 5 ? "wait 2.1" : "wait 3.1");
    if (bay < 5) { EXPECT_FALSE(b) << "a passed bay goes"; }
  }
  EXPECT_NEAR(car.position().z, 22.0f, 2.2f);  // driven there, 22 m up the lane
  EXPECT_NE(h.Run("log").find("WINNER"), std::string::npos);
  h.Run("press WinButton\nwait 6");
  EXPECT_EQ(h.Run("pref multiComplete"), "1\n");
}

}  // namespace

namespace {

// The rival is a car of the vehicle package: its controller starts 1.2 s in,
// its own throttle is held from 1 s, and it shifts up and drives off under
// physics, on its own lane, never on the player's controls.
TEST(RivalScene, TheRivalStartsOnItsOwnControlsAndDrivesOffUnderPhysics) {
  testing_support::WorldHarness h;
  h.prefs.SetInt("CarSelect", 1);
  h.prefs.SetInt("RivalSelection", 2);
  h.Run("set MainMenu.LevelNo 2\nscene 6\ndt 0.02");
  eng::World& w = h.world();
  eng::Object* rival = w.Find("Rival2");
  ASSERT_NE(rival, nullptr);
  auto* cc = rival->Get<eng::CarController>();
  ASSERT_NE(cc, nullptr);
  h.Run("step 2");
  eng::Vec3 start = rival->position();
  h.Run("wait 1.05");
  eng::Object* pedal = rival->FindChild("Throttle");
  ASSERT_NE(pedal, nullptr);
  EXPECT_TRUE(pedal->Get<eng::ControlButton>()->pressed);
  EXPECT_FALSE(cc->enabled());
  auto flat = [](eng::Vec3 v) { return std::hypot(v.x, v.z); };
  EXPECT_LT(flat(rival->position() - start), 0.05f);
  h.Run("wait 0.9");  // past 2 s
  EXPECT_TRUE(cc->enabled());
  EXPECT_GT(cc->throttleInput, 0.9f);
  EXPECT_GT(flat(rival->position() - start), 0.2f);
  // The player's car heard nothing of the rival's pedal.
  auto* player = w.FindWithTag("Player")->GetInParent<eng::CarController>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->throttleInput, 0.0f);
  int32_t gearEarly = cc->gear;
  h.Run("wait 4");
  EXPECT_GT(cc->gear, gearEarly);
  // Straight up its lane, beside the player's start.
  eng::Vec3 f = rival->forward();
  eng::Vec3 moved = rival->position() - start;
  EXPECT_GT(eng::Dot(moved, f), 10.0f);
  EXPECT_LT(std::fabs(eng::Dot(moved, eng::Cross({0, 1, 0}, f))), 1.5f);
}

}  // namespace
namespace {

// The rivals' lane stays clear in every rival level: nothing of the level
// stands on it, so a rival that no code steers never blocks the player's way
// and the player's bays and spot are never on its road.
TEST(RivalScene, EveryLevelLeavesTheRivalsLaneClear) {
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE(level);
    testing_support::WorldHarness h;
    h.prefs.SetInt("CarSelect", 1);
    h.prefs.SetInt("RivalSelection", 0);  // no rival on the lane: only the level is there
    h.Run("set MainMenu.LevelNo " + std::to_string(level) + "\nscene 6\ndt 0.05\nstep 3");
    eng::World& w = h.world();
    eng::Object* start = w.Find("RivalStart");
    eng::Object* end = w.Find("RivalLaneEnd");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    eng::PhysicsWorld* p = eng::Physics(w);
    ASSERT_NE(p, nullptr);
    eng::Vec3 a = start->position(), b = end->position();
    eng::Vec3 mid = (a + b) * 0.5f;
    mid.y = 1.2f;
    float half = eng::Length(b - a) * 0.5f;
    eng::Quat along = eng::Quat::LookRotation(b - a);
    eng::QueryOptions o;
    o.hitTriggers = true;
    for (eng::Collider* c : p->OverlapBox(mid, {2.2f, 0.8f, half}, along, o)) {
      eng::Object& hit = c->object();
      if (hit.parent() == end->parent() || hit.name() == "Ground") continue;  // the lane's own bay and stop
      ADD_FAILURE() << "level " << level << ": " << hit.name() << " (" << hit.tag() << ") on the rivals' lane";
    }
  }
}

}  // namespace
