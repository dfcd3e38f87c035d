/*
 * Loads the rival race prefab into a test world and checks rival placement, the five-bay parking
 * chain, the marker colour, the lane end and the opponent icons. Prefs are set before Load(),
 * because placement picks its rival on activation. Console lines then set counters, advance time
 * and read fields back as text. The timing tests write the counters by hand with the bays switched
 * off, while the full run parks a car and lets the bays count its wheels.
 */
#include "race/rival_race.h"

#include <gtest/gtest.h>

#include <string>

#include "extras/prefab_scene.h"
#include "platform/vehicle/vehicle.h"

namespace {

using eng::Vec3;

class RivalRaceTest : public ::testing::Test {
 protected:
  // The last argument leaves the prefab unloaded, so a test can set prefs first and then call
  // Load().
  testing_support::PrefabHarness p{"prefabs/race/rival_race.json", 6, false};
  eng::World& w() { return p.h.world(); }
  std::string Run(const std::string& lines) { return p.h.Run(lines); }
  eng::Object& Obj(const char* name) {
    eng::Object* o = w().FindAny(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // The counters are set by hand: the bays stop counting wheels.
  void HandCounters() {
    for (auto* c : w().InstancesOf(*w().registry().Find<CheckpointWheels>())) c->SetEnabled(false);
  }
  // A bare car: its controller gives the wheel layout, and nothing moves it but the test.
  eng::Object& Car() {
    eng::Object& car = w().CreateObject("TestCar");
    car.SetTag("Player");
    w().AddComponent<eng::CarController>(car);
    return car;
  }
};

// 0 and 7 lie outside Rival1 to Rival6, so no rival may be active then; 3 leaves only Rival3
// active. All six must still stand at the start point.
TEST_F(RivalRaceTest, PlacesTheChosenRivalAndMovesEveryRivalToTheStart) {
  for (int chosen : {0, 3, 7}) {
    SCOPED_TRACE(chosen);
    testing_support::PrefabHarness q{"prefabs/race/rival_race.json", 6, false};
    q.h.prefs.SetInt("RivalSelection", chosen);
    q.Load();
    eng::World& qw = q.h.world();
    eng::Object* start = qw.FindAny("RivalStart");
    ASSERT_NE(start, nullptr);
    for (int i = 1; i <= 6; ++i) {
      eng::Object* r = qw.FindAny("Rival" + std::to_string(i));
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->activeSelf(), i == chosen) << "Rival" << i;
      EXPECT_EQ(r->position(), start->position()) << "Rival" << i;
    }
  }
}

TEST_F(RivalRaceTest, ASecondActivationPlacesAgain) {
  p.h.prefs.SetInt("RivalSelection", 2);
  p.Load();
  eng::Object& start = Obj("RivalStart");
  eng::Object& placement = Obj("RivalPlacement");
  // The start and Rival5 are both moved after the first placement, so a match below can only come
  // from the second one.
  start.SetPosition({-9, 0.05f, 3});
  start.SetRotation(eng::Quat::Euler({0, 30, 0}));
  // Hidden by hand, so the later check on Rival2 shows that the second placement does not bring it
  // back.
  Obj("Rival2").SetActive(false);
  Obj("Rival5").SetPosition({50, 0, 50});
  p.h.prefs.SetInt("RivalSelection", 5);
  // Off first, so that switching it on is a new activation.
  placement.SetActive(false);
  placement.SetActive(true);
  EXPECT_TRUE(Obj("Rival5").activeSelf());
  EXPECT_FALSE(Obj("Rival2").activeSelf());
  for (int i = 1; i <= 6; ++i) {
    eng::Object& r = Obj(("Rival" + std::to_string(i)).c_str());
    EXPECT_EQ(r.position(), start.position()) << i;
    EXPECT_EQ(r.rotation(), start.rotation()) << i;
  }
}

// Each check acts only when its counter is exactly 4 at the end of its wait.
TEST_F(RivalRaceTest, ChecksActOnTheCounterAtTheEndOfTheirWait) {
  // Each stage's next point is the following stage's point, so the rows form one chain from
  // fifthPoint to the win.
  struct Stage {
    const char* counter;
    const char* point;  // destroyed when passed
    const char* next;   // shown when passed; none for the last
    double wait;
  } stages[] = {{"parkingCounter4", "fifthPoint", "Forthpoint", 2},
                {"parkingCounter3", "Forthpoint", "thirdpoint", 2},
                {"parkingCounter2", "thirdpoint", "seclastpoint", 2},
                {"parkingCounter1", "seclastpoint", "Lastpoint", 2},
                {"Parkingcounter", "Lastpoint", nullptr, 3}};
  enum Path { kStays, kLeavesAndReturns, kGoesTo5 };
  for (const Stage& s : stages)
    for (Path path : {kStays, kLeavesAndReturns, kGoesTo5}) {
      SCOPED_TRACE(std::string(s.counter) + " path " + std::to_string(path));
      // A fresh world for each of the 15 pairs, since a passed stage destroys its point.
      testing_support::PrefabHarness q{"prefabs/race/rival_race.json", 6};
      auto run = [&](const std::string& l) { return q.h.Run(l); };
      for (auto* c : q.h.world().InstancesOf(*q.h.world().registry().Find<CheckpointWheels>())) c->SetEnabled(false);
      const std::string set = std::string("set GameManager_for2.") + s.counter + " ";
      run("step\nlog\ndt 0.05\n" + set + "4\nstep");  // one check starts
      // The counter drops to 3 for a second and is 4 again when the wait ends, so the stage still
      // passes.
      if (path == kLeavesAndReturns) run(set + "3\nwait 1\n" + set + "4");
      if (path == kGoesTo5) run(set + "5");
      // Just after the first check's wait: later checks are still waiting.
      run("wait " + std::to_string(path == kLeavesAndReturns ? s.wait - 1 : s.wait));
      bool acted = path != kGoesTo5;
      std::string log = run("log");
      if (s.next) {
        EXPECT_EQ(run(std::string("get GameManager_for2.") + s.next + ".active"), acted ? "true\n" : "false\n");
        EXPECT_EQ(run(std::string("get GameManager_for2.") + s.point) == "none\n", acted);
      } else {
        EXPECT_EQ(log.find("WINNER") != std::string::npos, acted);
        EXPECT_EQ(run("get GameManager_for2.WinButton.active"), acted ? "true\n" : "false\n");
      }
    }
}

TEST_F(RivalRaceTest, AllCountersAtZeroOnlyLogTheLastCounter) {
  p.Load();
  HandCounters();
  // 4 s outlasts the longest wait, the last stage's 3 s, so a check that wrongly passed would
  // show.
  Run("step\nlog\nwait 4");
  std::string log = Run("log");
  EXPECT_NE(log, "");
  EXPECT_EQ(log.find_first_not_of("0\n"), std::string::npos) << log;
  EXPECT_EQ(Run("get GameManager_for2.fifthPoint.active"), "true\n");
  EXPECT_EQ(Run("get GameManager_for2.Forthpoint.active"), "false\n");
  EXPECT_EQ(Run("get GameManager_for2.WinButton.active"), "false\n");
}

TEST_F(RivalRaceTest, MarkerColourFollowsTheCounters) {
  p.Load();
  HandCounters();
  Run("step");
  EXPECT_EQ(Run("get colorChanger.pic.color"), "255 0 0 1\n");
  Run("set GameManager_for2.parkingCounter3 1\nstep");
  EXPECT_EQ(Run("get colorChanger.pic.color"), "1 1 1 1\n");
  for (const char* c : {"Parkingcounter", "parkingCounter1", "parkingCounter2", "parkingCounter3", "parkingCounter4"})
    Run(std::string("set GameManager_for2.") + c + " -1");
  Run("step");
  EXPECT_EQ(Run("get colorChanger.pic.color"), "1 1 1 1\n");  // all negative: unchanged
}

// The chain as a player meets it: park all four wheels in each bay and hold.
TEST_F(RivalRaceTest, ParkingInEveryBayWinsAndTheWinButtonFinishes) {
  p.Load();
  eng::Object& car = Car();
  auto& handler = w().AddComponent(car, *w().registry().Find("ParkingMultui"));
  (void)handler;
  Run("dt 0.05\nstep");
  const char* bays[] = {"Checkpoint1", "Checkpoint2", "Checkpoint3", "Checkpoint4", "Checkpoint5"};
  // Three wheels in the first bay are not enough.
  eng::Object& first = Obj(bays[0]);
  // Shifted 2.2 m along z, only two wheels count; 3 s is longer than the 2 s check, yet the bay
  // stays.
  car.SetPosition(first.position() + Vec3{0, 0, 2.2f});
  Run("wait 3");
  EXPECT_EQ(Run("get GameManager_for2.parkingCounter4"), "2\n");
  EXPECT_TRUE(first.activeInHierarchy());
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(bays[i]);
    // The reference turns empty once the bay is destroyed, so it can still be tested after the
    // wait.
    eng::ObjRef bay = &Obj(bays[i]);
    ASSERT_TRUE(bay->activeInHierarchy());
    car.SetPosition(bay->position());
    car.SetRotation(eng::Quat::Euler({0, 4, 0}));
    Run("step");
    EXPECT_EQ(Run("get CheckpointWheels.wheelsInside"), "4\n");
    // 0.1 s, two frames of 0.05, beyond the stage's wait of 2 s or 3 s.
    Run(i < 4 ? "wait 2.1" : "wait 3.1");
    if (i < 4) { EXPECT_FALSE(bay) << "passed bays go"; }
  }
  EXPECT_NE(Run("log").find("WINNER"), std::string::npos);
  EXPECT_EQ(Run("active WinButton"), "1\n");
  EXPECT_EQ(Run("get MultiplayerMode_Parking.dropBool"), "false\n");
  Run("press WinButton");
  EXPECT_EQ(Run("get MultiplayerMode_Parking.dropBool"), "true\n");
  EXPECT_EQ(Run("active WinButton"), "0\n");
}

TEST_F(RivalRaceTest, ARivalThatReachesTheLaneEndLeavesTheCourse) {
  p.h.prefs.SetInt("RivalSelection", 1);
  p.Load();
  Run("step");
  // The trigger is called directly, so no driving or collision is needed.
  Obj("RivalLaneEnd").Get<RaceLaneEnd>()->OnTriggerEnter(Obj("Rival1"));
  EXPECT_EQ(Run("active Rival1"), "0\n");
  EXPECT_EQ(Run("get RaceLaneEnd.left"), "1\n");
  // The player's car is not a rival: it stays.
  eng::Object& car = Car();
  Obj("RivalLaneEnd").Get<RaceLaneEnd>()->OnTriggerEnter(car);
  EXPECT_TRUE(car.activeSelf());
}

TEST_F(RivalRaceTest, OpponentIconsStepAndWrap) {
  p.Load();
  Run("dt 0.05");
  auto shown = [&] {
    std::string s;
    for (int i = 0; i < 6; ++i) s += Run("active Opponent" + std::to_string(i + 1)) == "1\n" ? '1' : '0';
    return s;
  };
  EXPECT_EQ(shown(), "100000");
  // The sixth step wraps to the first icon and the seventh lands on the second, which temp,
  // counting from zero, holds as 1.
  const char* expect[] = {"010000", "001000", "000100", "000010", "000001", "100000", "010000"};
  for (const char* e : expect) {
    Run("wait-real 1.55");
    EXPECT_EQ(shown(), e);
  }
  EXPECT_EQ(Run("get IconOpponent.temp"), "1\n");
}

}  // namespace
