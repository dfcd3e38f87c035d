// Splash and loading screens: the target table, the bar's timing, the rival
// presentation, and the walk from the first scene into every kind of level.
#include "menu/loaders.h"

#include <gtest/gtest.h>

#include "progress/modes.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

// Each row gives a loader its kind, one stored number and the scene it must lead to. The scene is
// not simply the mode plus one: mode 4 leads to 5, but mode 5 leads to 7 and mode 6 to 6. Numbers
// outside the known modes, such as 0 and 7, give -1, for which no scene is loaded.
TEST(MenuLoaders, TargetTable) {
  struct Case {
    LoaderKind kind;
    const char* key;
    // active is handed to LoaderTarget as its second argument; want is a scene number, or -1 for
    // no target.
    int value, active, want;
  } cases[] = {
      {LoaderKind::kSplash, "", 0, 0, 1},
      {LoaderKind::kLoadingSplash, "mode", 1, 1, 2},
      {LoaderKind::kLoadingSplash, "mode", 2, 1, 3},
      {LoaderKind::kLoadingSplash, "mode", 3, 1, 4},
      {LoaderKind::kLoadingSplash, "mode", 4, 1, 5},
      {LoaderKind::kLoadingSplash, "mode", 5, 1, 7},
      {LoaderKind::kLoadingSplash, "mode", 6, 1, 6},
      {LoaderKind::kLoadingSplash, "mode", 0, 1, -1},
      {LoaderKind::kLoadingSplash, "mode", 7, 1, -1},
      {LoaderKind::kDriving, "", 0, 1, 7},
      {LoaderKind::kFun, "Modesel", 1, 1, 3},
      {LoaderKind::kFun, "Modesel", 2, 1, 4},
      {LoaderKind::kFun, "Modesel", 3, 1, 5},
      {LoaderKind::kFun, "Modesel", 5, 1, -1},
      {LoaderKind::kFun, "Modesel", 6, 1, -1},
      {LoaderKind::kHard, "", 0, 1, 4},
      {LoaderKind::kMultiParking, "", 0, 1, 6},
  };
  for (auto& c : cases) {
    // A fresh store for each row, so a key written for one row can't decide the target of the
    // next.
    eng::MemoryPrefs prefs;
    // Rows with an empty key store nothing: those kinds must find their target with no pref set.
    if (*c.key) prefs.SetInt(c.key, c.value);
    EXPECT_EQ(LoaderTarget(c.kind, c.active, prefs), c.want) << static_cast<int>(c.kind) << " " << c.value;
  }
}

// The scene's first frame and 59 steps make 60 frames, one second, and an amount near 50; the next
// 60 fill the bar. The scene is still 0 on that frame, and the menu must be up within two more
// steps.
TEST(MenuLoaders, SplashBarAtFiftyIsFullAfterTwoSecondsThenLoadsTheMenu) {
  WorldHarness h;
  // `scene` runs the first frame; 119 more make two seconds at 1/60.
  h.Run(
      "scene 0\nstep 59\nexpect get splash.currentamount > 49.9\nexpect get splash.currentamount < 50.1\n"
      "expect get splash.loadingbar.fill < 0.51\nstep 60\nexpect get splash.loadingbar.fill >= 0.9999\n"
      "expect scene == 0\nstep 2\nexpect scene == 1");
}

// The amount is set to 150 before the loading screen opens, so the bar has nothing left to wait
// for and only the target decides whether a scene loads.
TEST(MenuLoaders, AFullBarLoadsAtOnceAndABarWithoutTargetStaysFull) {
  WorldHarness h;
  h.prefs.SetInt("mode", 9);
  h.Run(
      "scene 1\npress MainMenu.Drive_btn\npress MainMenu.parkingModebtn\npress MainMenu.SelectMode 1\n"
      "set LoadingSplash.currentamount 150");
  // Selecting mode 1 has overwritten the 9 stored above. It is written again before the level
  // press, since a stored 1 would give the loader scene 2 as its target.
  h.prefs.SetInt("mode", 9);
  h.Run("press MainMenu.EasyParkinglevels 1\nstep 3\nexpect scene == 1\nexpect get LoadingSplash.loadingbar.fill >= 1");
  // With the bar still full, a valid mode is enough to load in one step, so the target is looked
  // up again while the loader waits, not just once when the bar fills.
  h.prefs.SetInt("mode", 6);
  h.Run("step\nexpect scene == 6");
}

// The waits run in real time and outlast what they guard: 3 s against the splash's two, 8 s
// against a rival presentation that otherwise leaves the menu in under seven.
TEST(MenuLoaders, ATimeScaleOfZeroStopsBarsAndTheRivalDraw) {
  WorldHarness h;
  h.Run("scene 0");
  h.world().time().timeScale = 0;
  h.Run("wait-real 3\nexpect get splash.currentamount < 1\nexpect scene == 0");
  h.world().time().timeScale = 1;
  h.prefs.SetInt("multimodelock", 1);
  // Starts from 0, which no draw gives (they run from 1 to 5), so a draw made while time stands
  // still would show.
  h.prefs.SetInt("RivalSelection", 0);
  h.Run("scene 1\npress MainMenu.Drive_btn\npress MainMenu.MultilvlModebtn\npress MainMenu.Multiplayer_Levels 4");
  h.world().time().timeScale = 0;
  h.Run("wait-real 8\nexpect pref RivalSelection == 0\nexpect scene == 1\nexpect get multi_loading.temp == 0");
}

// The checks bracket the timing, counted from the first step: no draw at about 4.9 s, a rival
// drawn by 5.1 s, still the menu at 6.4 s and the level's scene by 6.7 s.
TEST(MenuLoaders, RivalPresentationShowsTheCarDrawsARivalAndPicksTheScene) {
  for (int modesel : {0, 5, 6}) {
    WorldHarness h;
    h.prefs.SetInt("Cash", 777);
    h.Run("scene 1");
    h.prefs.SetInt("Modesel", modesel);
    // Shown straight from the controller: "Modesel" is what the menu buttons would have written.
    h.world().FindAny("Multiplayer Loading")->SetActive(true);
    h.Run(
        "expect active Player Car 1 == 1\nexpect active Player Car 2 == 0\nstep\n"
        "expect get multi_loading.MoneyText.text == 777\nwait 4.9\nexpect get multi_loading.temp == 0");
    // While the rival is found one car shape at a time flips past.
    auto shownRivals = [&] {
      // Each active flag adds 0 or 1, so n is the number of rival cars on screen.
      int n = 0;
      for (int k = 1; k <= 5; ++k) n += h.world().FindAny("Rival Car " + std::to_string(k))->activeInHierarchy();
      return n;
    };
    EXPECT_EQ(shownRivals(), 1);
    h.Run("wait 0.2");
    EXPECT_EQ(shownRivals(), 1) << "the drawn rival must be the only car shown";
    std::string out, err;
    // Stops here if the command fails, since std::stoi throws on text without a number.
    ASSERT_TRUE(h.TryRun("get multi_loading.temp", out, err)) << err;
    int r = std::stoi(out);
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 5);
    // The level reads the rival from this pref, so it must match the one shown.
    EXPECT_EQ(h.prefs.GetInt("RivalSelection"), r);
    h.Run("expect active Rival Car " + std::to_string(r) + " == 1\nexpect active Rival Spec " + std::to_string(r) +
          " == 1\nexpect active Searching == 0");
    h.Run("wait 1.3\nexpect scene == 1\nwait 0.3\nexpect scene == " + std::string(modesel == 6 ? "7" : "6"));
    EXPECT_EQ(progress::drivingRoute, modesel == 6 ? progress::kRouteDrift : progress::kRouteQuiz);
  }
}

// The player's walk from the first scene into a level, pressing only what is on screen.
struct Walk {
  const char* name;
  int cash;
  const char* presses;
  int scene;
  const char* expectations;
};

class MenuWalk : public testing::TestWithParam<Walk> {};

// The 2.1 s wait outlasts the two-second splash bar, and the 7 s one the longest loading screen,
// the rival presentation. The script never loads scene 0 itself: the run has to start there.
TEST_P(MenuWalk, FromTheSplashIntoTheLevel) {
  const Walk& w = GetParam();
  testing_support::TempDir dir;
  std::string script = "pref Cash " + std::to_string(w.cash) +
                       "\nexpect scene == 0\nwait 2.1\nexpect scene == 1\npress MainMenu.Drive_btn\n" + w.presses +
                       "\nwait 7\nexpect scene == " + std::to_string(w.scene) + "\n" + w.expectations;
  auto r = testing_support::RunScript(script, dir.path());
  EXPECT_EQ(r.status, 0) << w.name << "\n" << r.err << r.out;
}

// The names become test names, so they hold only letters. Walks that start at a _lock button carry
// the cash to open that mode first. QuizAfterDrift checks that the route goes back from 1 to 0
// although Modesel still holds the drift's 6.
INSTANTIATE_TEST_SUITE_P(
    Routes, MenuWalk,
    testing::Values(
        Walk{"Easy", 0,
             "press MainMenu.parkingModebtn\npress MainMenu.SelectMode 1\npress MainMenu.EasyParkinglevels 1", 2,
             "expect get MainMenu.LevelNo == 1\nexpect pref mode == 1"},
        Walk{"Fun", 0, "press MainMenu.parkingModebtn\npress MainMenu.SelectMode 2\npress MainMenu.EasyParkinglevels 1",
             3, "expect pref mode == 2"},
        Walk{"Crismis", 0,
             "press MainMenu.parkingModebtn\npress MainMenu.SelectMode 3\npress MainMenu.EasyParkinglevels 1", 4,
             "expect pref mode == 3"},
        Walk{"Arcade", 0,
             "press MainMenu.parkingModebtn\npress MainMenu.SelectMode 4\npress MainMenu.EasyParkinglevels 1", 5,
             "expect pref mode == 4"},
        Walk{"Rival", 0,
             "press MainMenu.parkingModebtn\npress MainMenu.SelectMode 6\npress MainMenu.EasyParkinglevels 1", 6,
             "expect pref mode == 6"},
        Walk{"Quiz", 0, "press MainMenu.drivingmode", 7, "expect pref mode == 5\nexpect get DrivingScene.route == 0"},
        Walk{"QuizAfterDrift", 40000,
             "press MainMenu.DriftModebtn_lock\npress MainMenu.DriftModebtn\npress MainMenu.Drift_Levels 3\nwait 7\n"
             "expect scene == 7\nexpect get DrivingScene.route == 1\nexpect pref Modesel == 6\nscene 1\n"
             "press MainMenu.Drive_btn\npress MainMenu.drivingmode\nstep\nads close",
             7, "expect get DrivingScene.route == 0\nexpect pref Modesel == 6"},
        Walk{"Multiplayer", 25000,
             "press MainMenu.MultiLvlModebtn_lock\npress MainMenu.MultilvlModebtn\npress MainMenu.Multiplayer_Levels "
             "2\n"
             "expect get MainMenu.Multi_levelno == 2\nexpect active Canvas == 0\nexpect active Garage == 0",
             6,
             "expect pref Modesel == 5\nexpect pref RivalSelection > 0\n"
             "expect get MainMenu.LevelNo == 2\nexpect get MultiplayerMode_Parking.LevelCurrent.text == 2"},
        Walk{"Drift", 40000,
             "press MainMenu.DriftModebtn_lock\npress MainMenu.DriftModebtn\npress MainMenu.Drift_Levels 5\n"
             "expect get MainMenu.drift_levelno == 5",
             7, "expect get DrivingScene.route == 1"},
        // Long enough in the menu for the first interstitial to have loaded: the loading screen shows it.
        Walk{"EasyWithInterstitial", 0,
             "pref EasyComplete 1\nwait 3\npress MainMenu.parkingModebtn\npress MainMenu.SelectMode 1\npress "
             "MainMenu.EasyParkinglevels 2\n"
             "step\nexpect ads contains on screen: interstitial\nads close",
             2, "expect get MainMenu.LevelNo == 2"}),
    [](const testing::TestParamInfo<Walk>& i) { return std::string(i.param.name); });

}  // namespace
