// The level clock: it runs while the car is in play, stops at the park,
// shows against the level's par time and keeps the best time per level.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "level/level_clock.h"
#include "platform/ads/sdk.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

std::string Get(WorldHarness& h, const std::string& what) {
  std::string out = h.Run("get " + what);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Easy level 3 with a par time put on its level object during the intro.
void StartWithPar(WorldHarness& h, float par) {
  h.Run("pref CarSelect 1\nset MainMenu.LevelNo 3\nscene 2\nstep");
  eng::Object* lvl = h.world().Find("Level03");
  ASSERT_NE(lvl, nullptr);
  // The level file's own par, when it has one, is the one read.
  auto* info = lvl->Get<LevelInfo>();
  if (!info) info = &static_cast<LevelInfo&>(h.world().AddComponent(*lvl, *h.world().registry().Find<LevelInfo>()));
  info->parTime = par;
  h.Run("wait 5.1");
}

TEST(LevelClock, RunsFromTheCarsStartToThePark) {
  WorldHarness h;
  StartWithPar(h, 12);
  EXPECT_EQ(Get(h, "LevelClock.parText.text"), "PAR 0:12.0");
  h.Run("expect get LevelClock.elapsed < 0.2\nwait 3");
  const float ran = std::stof(Get(h, "LevelClock.elapsed"));
  EXPECT_NEAR(ran, 3.1f, 0.1f) << "the intro is not counted";
  EXPECT_EQ(Get(h, "LevelClock.clock.text"), level::FormatTime(ran));
  double elapsed = 0, par = 0;
  ASSERT_TRUE(LevelClock::Times(elapsed, par));
  EXPECT_NEAR(elapsed, ran, 1e-4);
  EXPECT_EQ(par, 12.0);
  // Paused, the clock stands.
  h.Run("press EasyParking.Pause\nwait-real 1\npress EasyParking.Resume");
  EXPECT_NEAR(std::stof(Get(h, "LevelClock.elapsed")), ran, 0.02f);
  h.Run("contact enter Finish\nstep\nwait 1");
  const float at = std::stof(Get(h, "LevelClock.elapsed"));
  EXPECT_NEAR(at, ran, 0.1f) << "stopped at the park";
  EXPECT_NEAR(h.prefs.GetInt("EasyTime3"), at * 1000, 20);
  h.Run("wait 4\nexpect active TimeResult == 1\nexpect get LevelClock.bestText.text == NEW BEST!");
  EXPECT_EQ(Get(h, "LevelClock.timeText.text"), "TIME " + level::FormatTime(at));

  // A slower run keeps the best and says what it is.
  h.Run("press EasyParking.Replay\nstep\nwait 5.1\nwait 6\ncontact enter Finish\nstep");
  EXPECT_NEAR(h.prefs.GetInt("EasyTime3"), at * 1000, 20);
  EXPECT_EQ(Get(h, "LevelClock.bestText.text"), "BEST " + level::FormatTime(at));
}

// Only driving time counts: a full-screen ad over the level (the one the
// loading screen opens a level with, or any other) and the app sent to the
// background stop the clock; the car's drive after them counts again.
TEST(LevelClock, CountsNeitherAnAdNorTheBackground) {
  WorldHarness h;
  h.Run("scene 0\nwait 8");  // the splash and the menu load the interstitial
  StartWithPar(h, 30);
  h.Run("wait 1\ncall AdsManager.Show_Interstitial\nstep 3\nexpect ads contains on screen: interstitial");
  const float before = std::stof(Get(h, "LevelClock.elapsed"));
  h.Run("drive 1 0 0\nwait 2");
  EXPECT_NEAR(std::stof(Get(h, "LevelClock.elapsed")), before, 0.05f) << "counted under the ad";
  h.Run("ads close\nstep 2\ndrive 0 0 0\nwait 1");
  const float driven = std::stof(Get(h, "LevelClock.elapsed"));
  EXPECT_NEAR(driven, before + 1, 0.1f);
  h.Run("app-state background\nstep 60");
  EXPECT_NEAR(std::stof(Get(h, "LevelClock.elapsed")), driven, 0.05f) << "counted in the background";
  // Back on screen the level shows its pause panel: the clock runs once the player resumes.
  h.Run("app-state foreground\nstep 2\nads close\nstep 2\npress EasyParking.Resume\nwait 1");
  EXPECT_NEAR(std::stof(Get(h, "LevelClock.elapsed")), driven + 1, 0.1f);
}

// Each level's clock listens for the app going away only while it lives.
TEST(LevelClock, LeavesNoAppStateListenerBehind) {
  WorldHarness h;
  StartWithPar(h, 30);
  eng::ads::Sdk* sdk = h.world().services().ads;
  ASSERT_NE(sdk, nullptr);
  const size_t inLevel = sdk->AppStateChanged.subscribers();
  for (int run = 0; run < 3; ++run) h.Run("scene 2\nstep\nwait 5.1");
  EXPECT_EQ(sdk->AppStateChanged.subscribers(), inLevel);
  const float before = std::stof(Get(h, "LevelClock.elapsed"));
  h.Run("app-state background\nstep 30");
  EXPECT_NEAR(std::stof(Get(h, "LevelClock.elapsed")), before, 0.02f) << "the new level's clock still hears it";
}

TEST(LevelClock, OverParTheClockTurnsRedAndALevelWithoutParShowsNone) {
  WorldHarness h;
  StartWithPar(h, 1.5f);
  h.Run(
      "wait 1\nexpect get LevelClock.clock.color == 1 1 1 1\nwait 1\n"
      "expect get LevelClock.clock.color != 1 1 1 1");
  WorldHarness none;
  StartWithPar(none, 0);  // the shipped levels all have one
  none.Run("step 5\nexpect get LevelClock.par == 0");
  EXPECT_EQ(Get(none, "LevelClock.parText.text"), "");
}

// The rating's third star needs the park inside the level's par time.
TEST(LevelClock, TheThirdStarNeedsTheParTime) {
  for (float par : {30.0f, 1.0f}) {
    WorldHarness h;
    StartWithPar(h, par);
    h.Run("wait 2");
    eng::Object* car = nullptr;
    for (auto& o : h.world().objects())
      if (o->name() == "Car1" && o->activeInHierarchy()) car = o.get();
    ASSERT_NE(car, nullptr);
    eng::Object* bay = nullptr;
    for (eng::Object* o : h.world().FindAllWithTag("Finish"))
      if (o->activeInHierarchy()) bay = o;
    ASSERT_NE(bay, nullptr);
    car->SetPosition(bay->position() + eng::Vec3{0, 0.05f, 0});
    car->SetRotation(bay->rotation());
    h.Run("contact enter Finish\nstep");
    SCOPED_TRACE(par);
    EXPECT_EQ(Get(h, "ParkingScore.stars"), par > 2 ? "3" : "2");
  }
}

TEST(LevelClock, TheLevelTileShowsTheBestTime) {
  WorldHarness h;
  h.prefs.SetInt("EasyComplete", 5);
  h.prefs.SetInt("EasyTime3", 12345);
  h.Run("scene 1\ncall MainMenu.SelectMode 1\nwait-real 0.6");
  eng::Object* grid = h.world().FindAny("Level Panel");
  ASSERT_NE(grid, nullptr);
  std::vector<std::string> shown;
  for (int n : {3, 4, 9}) {
    eng::Object* tile = nullptr;
    std::function<void(eng::Object*)> find = [&](eng::Object* o) {
      if (o->name() == "Level " + std::to_string(n) && !tile) tile = o;
      for (eng::Object* c : o->children()) find(c);
    };
    find(grid);
    ASSERT_NE(tile, nullptr) << n;
    shown.push_back(tile->FindChild("Best")->Get<eng::Text>()->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"0:12.3", "", ""}));
}

TEST(LevelClock, FormatTime) {
  const struct {
    double s;
    const char* text;
  } cases[] = {{0, "0:00.0"}, {3.04, "0:03.0"}, {59.96, "1:00.0"}, {75.25, "1:15.3"}, {-1, "0:00.0"}};
  for (auto c : cases) EXPECT_EQ(level::FormatTime(c.s), c.text) << c.s;
}

}  // namespace
