// Level play on the shipped scenes: the controllers, the contact handlers on
// the cars and the placement, driven through the console as a player would.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/components.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

// One row describes a parking mode by the names the console knows it under. The tests splice these
// strings into commands, so each must match the real object, field or pref spelling, and a wrong
// one shows up only when a test runs.
struct Mode {
  const char* name;
  int scene;
  const char* ctrl;
  const char* handler;
  const char* levelNo;   // the MainMenu number the menu sets for it
  const char* obstacle;  // a tag that costs a chance
  const char* counter;   // completion counter, or "" for none
  const char* textC;     // the completion panel's level text
};

// Both parameterised tests run once per row, so a new mode gets the full play-through and the
// physics drive just by being added here. The tests that name their modes themselves need their
// own entries.
const Mode kModes[] = {
    {"Easy", 2, "EasyParking", "ParkingE", "LevelNo", "Hurdle", "EasyComplete", "LevelNo_C"},
    {"Fun", 3, "FunParking", "ParkingF", "LevelNo", "cars", "FunComplete", "LevelNo_C"},
    {"Crismis", 4, "CrismisMode", "ParkingCrismis", "LevelNo", "hurdl", "CrismisComplete", "LevelNo_C"},
    {"Arcade", 5, "ArcadeMode", "Arcadeparking", "LevelNo", "Hurdle", "ArcadeComplete", "LevelNo_C"},
    {"Rival", 6, "MultiplayerMode_Parking", "ParkingMultui", "LevelNo", "crash", "multiComplete", "Multi_levelno_C"},
    {"Drift", 7, "Drift_Mode", "ParkingDrift", "drift_levelno", "crash", "", "drift_levelno_C"},
};

// googletest finds this by argument lookup and prints the mode's name for a parameter, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

// The reference points into the static table, so it stays valid for the whole run. An unknown name
// throws, which fails the calling test at once instead of letting it go on with another mode's
// row.
const Mode& ModeNamed(const std::string& n) {
  for (auto& m : kModes)
    if (n == m.name) return m;
  throw std::runtime_error("no mode " + n);
}

// Builds a console path on the mode's controller: the Easy row with "chance.text" gives
// "EasyParking.chance.text".
std::string S(const Mode& m, const std::string& field) { return std::string(m.ctrl) + "." + field; }

// Loads the mode's scene at `level` with car 1 and waits until the car is in play.
std::string StartLevel(const Mode& m, int level) {
  // Car and level are written before the scene command, so they are already in place when the
  // scene starts. The text ends in a newline, which lets callers append further commands directly.
  std::string s = "pref CarSelect 1\nset MainMenu." + std::string(m.levelNo) + " " + std::to_string(level) + "\n";
  // Scene 7 is shared: route 0 is the quiz, so the drift levels need route 1 set before loading.
  if (m.scene == 7) s += "set DrivingScene.route 1\n";
  s += "scene " + std::to_string(m.scene) + "\nstep\n";
  if (m.scene == 2 || m.scene == 3) s += "wait 5.1\n";  // the intro camera
  return s;
}

// Drops the one newline that ends the console's answer, so values compare as plain text.
// Expectations on a direct h.Run keep that newline, which is why they end in "\n".
std::string Get(WorldHarness& h, const std::string& what) {
  std::string out = h.Run("get " + what);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Ground position (x, z) of an object: physics may settle the car a little.
std::pair<float, float> GroundXZ(WorldHarness& h, const std::string& what) {
  // The height y is read only to step over it, since the settling of the car shows there.
  float x = 0, y = 0, z = 0;
  std::istringstream(Get(h, what)) >> x >> y >> z;
  return {x, z};
}

// The tolerance of 0.1 allows for settling yet cannot mix up two start points, which lie 40 apart
// in the levels tested here (0, 40 and 80).
void ExpectAt(WorldHarness& h, const std::string& what, float x, float z) {
  auto [ax, az] = GroundXZ(h, what);
  EXPECT_NEAR(ax, x, 0.1f) << what;
  EXPECT_NEAR(az, z, 0.1f) << what;
}

// Holds no state: each test builds its own WorldHarness. The drive test near the end of the file
// hangs on this fixture too, so the one instantiation below covers both.
class LevelPlayModes : public ::testing::TestWithParam<Mode> {};

// The whole level on every mode: placement, chances, a park that beats a
// failure raised in the same frame, the completion sequence and its rewards.
TEST_P(LevelPlayModes, ParksFromStartToCompletion) {
  const Mode& m = GetParam();
  WorldHarness h;
  h.Run(StartLevel(m, 2));
  EXPECT_EQ(h.Run("active Car1"), "1\n");
  // Reading the log also empties it. This call throws away the start-up lines so that later reads
  // show only what the test caused.
  h.Run("log");
  EXPECT_EQ(Get(h, S(m, "chance.text")), "3");
  // A begin contact is a solid hit. The handler lowers its count straight away, but the text on
  // screen follows in the next frame, hence the step before reading "2".
  h.Run("contact begin " + std::string(m.obstacle) + "\nstep");
  EXPECT_EQ(Get(h, S(m, "chance.text")), "2");

  // Park and run out of chances in one frame.
  h.Run("log");  // frames may log lines of their own (the rival race's counter)
  // One chance is already gone, so these two hits log 1 and 0, and the zero raises the failure. No
  // step comes before the Finish contact, so the next frame finds the failure and the park
  // together and has to choose the park.
  h.Run("contact begin " + std::string(m.obstacle) + "\ncontact begin " + m.obstacle);
  EXPECT_EQ(h.Run("log"), "1\n0\n");
  h.Run("contact enter Finish");
  // Has to be read before the step, because the frame that acts on the park also clears the flag.
  EXPECT_EQ(Get(h, std::string(m.handler) + ".Parked"), "true");
  h.Run("step");
  EXPECT_EQ(Get(h, S(m, "failPanel.active")), "false");
  EXPECT_EQ(h.Run("pref Cash"), "500\n");  // paid at once, before the waits
  EXPECT_EQ(Get(h, S(m, "completePanel.active")), "false");
  // The two waits look at the sequence from both sides of its change: at about 2.4 seconds the
  // text is up and the panel is not yet due, at about 4.8 the text has gone and the panel has
  // replaced it.
  h.Run("wait 2.4");
  EXPECT_EQ(Get(h, S(m, "CompleteText.active")), "true");
  h.Run("wait 2.4");
  EXPECT_EQ(Get(h, S(m, "CompleteText.active")), "false");
  EXPECT_EQ(Get(h, S(m, "completePanel.active")), "true");
  EXPECT_EQ(Get(h, S(m, "failPanel.active")), "false");
  EXPECT_EQ(Get(h, S(m, "Sound.active")), "false");
  EXPECT_EQ(Get(h, S(m, "CompCam1.active")), "true");
  EXPECT_EQ(Get(h, S(m, "Car1.kinematic")), "true");
  EXPECT_EQ(Get(h, S(m, std::string(m.textC) + ".text")), "2");
  EXPECT_EQ(Get(h, S(m, "LevelNext.text")), "3");
  // Five modes count completed levels in one pref. Drift instead sets a flag for each level, so
  // after level 2 the pref to look at is Multiplayer_lvl2.
  if (*m.counter) {
    EXPECT_EQ(h.Run("pref " + std::string(m.counter)), "1\n");
  } else {
    EXPECT_EQ(h.Run("pref Multiplayer_lvl2"), "1\n");
  }
}
// The mode name becomes the end of the test name, as in
// LevelPlay/LevelPlayModes.ParksFromStartToCompletion/Easy. googletest accepts only unique names
// made of letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(LevelPlay, LevelPlayModes, ::testing::ValuesIn(kModes),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(LevelPlay, CarStandsAtTheLevelsStartPoint) {
  for (const char* mode : {"Easy", "Fun", "Crismis", "Arcade", "Rival", "Drift"}) {
    SCOPED_TRACE(mode);
    const Mode& m = ModeNamed(mode);
    // Level 1 stands at x = 0 and level 3 at x = 80. Level 1 alone would prove little, as a car
    // that was never placed could also stand at 0.
    for (int level : {1, 3}) {
      WorldHarness h;
      h.Run(StartLevel(m, level));
      std::string lvl = level == 1 ? "Level01" : "Level03";
      // Crismis and Arcade play a copy: the active one is found first.
      EXPECT_EQ(h.Run("active " + lvl), "1\n");
      // Drift has no placement: all its levels start where its cars stand.
      const float x = level == 1 || m.scene == 7 ? 0.f : 80.f;
      ExpectAt(h, S(m, "Car1.position"), x, 0);
      // Cars that are not in play are placed too.
      ExpectAt(h, S(m, "Car2.position"), x, 0);
    }
  }
}

TEST(LevelPlay, NextLevelStartsAtItsOwnPoint) {
  WorldHarness h;
  // The wait of 5 outlasts the completion sequence so that Next is there to press, the step lets
  // the new scene load, and the last wait covers the intro camera of level 2.
  h.Run(StartLevel(ModeNamed("Easy"), 1) + "contact enter Finish\nwait 5\npress EasyParking.Next\nstep\nwait 5.1");
  EXPECT_EQ(Get(h, "MainMenu.LevelNo"), "2");
  ExpectAt(h, "EasyParking.Car1.position", 40, 0);
}

TEST(LevelPlay, FailZoneFailsTwoSecondsLaterUnlessParked) {
  WorldHarness h;
  // The failure is due two seconds after the contact, so the test looks at 1.9 seconds and again
  // at 2.05.
  h.Run(StartLevel(ModeNamed("Arcade"), 1) + "log\ncontact enter fail\nwait 1.9");
  EXPECT_EQ(h.Run("log"), "fail..\n");
  EXPECT_EQ(Get(h, "ArcadeMode.failPanel.active"), "false");
  h.Run("wait 0.15");
  EXPECT_EQ(Get(h, "ArcadeMode.failPanel.active"), "true");
  EXPECT_EQ(Get(h, "ArcadeMode.vhcButtons.active"), "false");
  EXPECT_EQ(Get(h, "ArcadeMode.isFailed"), "false");  // consumed

  WorldHarness parked;
  // The park comes at 1 second and the look at 2.5, past the moment the failure is due. The flag
  // still goes up, but nothing consumes it any more, so it stays true and no fail panel follows.
  parked.Run(StartLevel(ModeNamed("Arcade"), 1) + "contact enter fail\nwait 1\ncontact enter Finish\nwait 1.5");
  EXPECT_EQ(Get(parked, "ArcadeMode.isFailed"), "true");  // raised, but the watch was disarmed
  parked.Run("wait 4");
  EXPECT_EQ(Get(parked, "ArcadeMode.failPanel.active"), "false");
  EXPECT_EQ(Get(parked, "ArcadeMode.completePanel.active"), "true");
}

TEST(LevelPlay, ThreeObstacleHitsFailAtOnce) {
  WorldHarness h;
  h.Run(StartLevel(ModeNamed("Easy"), 1) + "log\ncontact begin Hurdle\ncontact begin Hurdle\ncontact begin Hurdle");
  EXPECT_EQ(h.Run("log"), "2\n1\n0\n");
  // Read before the step, since the frame that opens the fail panel consumes this flag.
  EXPECT_EQ(Get(h, "EasyParking.isFailed"), "true");
  h.Run("step");
  EXPECT_EQ(Get(h, "EasyParking.failPanel.active"), "true");
  EXPECT_EQ(Get(h, "EasyParking.Sound.active"), "false");
  EXPECT_EQ(Get(h, "EasyParking.chance.text"), "0");
  // The count has no floor: a hit after the failure takes it from 0 to -1 and is logged like the
  // others.
  h.Run("contact begin Hurdle\nstep");
  EXPECT_EQ(h.Run("log"), "-1\n");
  EXPECT_EQ(Get(h, "ParkingE.count"), "-1");
}

TEST(LevelPlay, EveryFifthParkShowsTheAdBreakAndPaysOnlyAfterOffpopup) {
  WorldHarness h;
  // A stored 3 becomes 4 with this park, one short of the break, so the reward is paid at once as
  // usual.
  h.Run("pref adscount 3\n" + StartLevel(ModeNamed("Easy"), 1) + "contact enter Finish\nstep");
  EXPECT_EQ(h.Run("pref adscount"), "4\n");
  EXPECT_EQ(Get(h, "EasyParking.popup.active"), "false");
  EXPECT_EQ(h.Run("pref Cash"), "500\n");

  WorldHarness ad;
  // From 4 this is the fifth park: the counter goes back to 0 and the popup opens. Camera and car
  // are already switched to their finished state, while the reward and the panel are held back.
  ad.Run("pref adscount 4\n" + StartLevel(ModeNamed("Easy"), 1) + "contact enter Finish\nstep");
  EXPECT_EQ(ad.Run("pref adscount"), "0\n");
  EXPECT_EQ(Get(ad, "EasyParking.popup.active"), "true");
  EXPECT_EQ(Get(ad, "EasyParking.vhcButtons.active"), "false");
  EXPECT_EQ(Get(ad, "EasyParking.CompCam1.active"), "true");
  EXPECT_EQ(Get(ad, "EasyParking.Car1.kinematic"), "true");
  // Six seconds is longer than the whole completion sequence, so the empty purse proves that the
  // sequence waits for Offpopup and is not merely slow.
  ad.Run("wait 6");
  EXPECT_EQ(ad.Run("pref Cash"), "0\n");
  EXPECT_EQ(Get(ad, "EasyParking.completePanel.active"), "false");
  ad.Run("press EasyParking.Offpopup\nwait 4.7");
  EXPECT_EQ(Get(ad, "EasyParking.popup.active"), "false");
  EXPECT_EQ(ad.Run("pref Cash"), "500\n");
  EXPECT_EQ(Get(ad, "EasyParking.completePanel.active"), "true");
}

TEST(LevelPlay, AdBreakCameraFollowsTheCar) {
  // Cars 4 to 7 share the fourth camera; Fun Parking keeps its driving buttons.
  WorldHarness h;
  // The commands are written out because StartLevel always picks car 1. The contact must also name
  // Car6, the car in play here.
  h.Run(
      "pref adscount 4\npref CarSelect 6\nset MainMenu.LevelNo 1\nscene 3\nwait 5.1\n"
      "contact enter Finish on Car6\nstep");
  EXPECT_EQ(Get(h, "FunParking.CompCam4.active"), "true");
  EXPECT_EQ(Get(h, "FunParking.Car6.kinematic"), "true");
  EXPECT_EQ(Get(h, "FunParking.vhcButtons.active"), "true");
}

TEST(LevelPlay, CompletionCounterRules) {
  // A park adds at most one to the counter and never copies the level number into it: level 20 at
  // 18 gives 19, and level 2 at 0 gives 1. Replaying level 5 at 7 changes nothing, and level 19 at
  // 18 is also expected to leave it alone.
  struct Case {
    int level, before, after;
  } cases[] = {{19, 18, 18}, {20, 18, 19}, {5, 7, 7}, {5, 4, 5}, {2, 0, 1}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    WorldHarness h;
    h.Run("pref EasyComplete " + std::to_string(c.before) + "\npref Cash 100\n" +
          StartLevel(ModeNamed("Easy"), c.level) + "contact enter Finish\nstep");
    EXPECT_EQ(h.Run("pref EasyComplete"), std::to_string(c.after) + "\n");
    // The reward does not depend on the counter: 100 becomes 600 even where the counter stays put.
    EXPECT_EQ(h.Run("pref Cash"), "600\n");
  }
}

TEST(LevelPlay, NextAfterTheLastLevelGoesToTheNextMode) {
  // Crismis runs to level 30, so 29 stays in scene 4 and only 30 moves on, while the rows for
  // Easy, Fun, Arcade and Rival leave after 20. Modes that hand on to another parking mode reset
  // the number to 1. Rival and Drift keep theirs, since they go to the quiz and to scene 1.
  struct Case {
    const char* mode;
    int level;
    int scene;       // loaded by Next
    int levelAfter;  // the mode's number after it
  } cases[] = {{"Easy", 20, 3, 1},    {"Easy", 2, 2, 3},    {"Fun", 20, 4, 1},    {"Crismis", 29, 4, 30},
               {"Crismis", 30, 5, 1}, {"Arcade", 20, 6, 1}, {"Rival", 20, 7, 20}, {"Drift", 2, 1, 2}};
  for (auto c : cases) {
    const Mode& m = ModeNamed(c.mode);
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.level));
    WorldHarness h;
    h.Run(StartLevel(m, c.level) + "contact enter Finish\nwait 5\npress " + m.ctrl + ".Next\nstep");
    EXPECT_EQ(h.Run("scene"), std::to_string(c.scene) + "\n");
    EXPECT_EQ(Get(h, "MainMenu." + std::string(m.levelNo)), std::to_string(c.levelAfter));
    if (c.scene == 7) {
      EXPECT_EQ(Get(h, "DrivingScene.route"), "0");  // the quiz
    }
  }
}

TEST(LevelPlay, PaidSkip) {
  WorldHarness poor;
  // The price is 1000. With 999 the press changes nothing: money, level and fail panel all stay as
  // they were.
  poor.Run("pref Cash 999\n" + StartLevel(ModeNamed("Easy"), 2) +
           "contact enter fail\nwait 2.1\n"
           "press EasyParking.SkipLevelWithCoins\nstep 2");
  EXPECT_EQ(poor.Run("pref Cash"), "999\n");
  EXPECT_EQ(Get(poor, "MainMenu.LevelNo"), "2");
  EXPECT_EQ(Get(poor, "EasyParking.failPanel.active"), "true");

  WorldHarness rich;
  // Exactly 1000 is enough and leaves 0. The money goes at the press itself, before any frame, and
  // the next level is loaded within the two steps.
  rich.Run("pref Cash 1000\n" + StartLevel(ModeNamed("Easy"), 2) +
           "contact enter fail\nwait 2.1\n"
           "press EasyParking.SkipLevelWithCoins");
  EXPECT_EQ(rich.Run("pref Cash"), "0\n");
  rich.Run("step 2");
  EXPECT_EQ(Get(rich, "MainMenu.LevelNo"), "3");
  EXPECT_EQ(rich.Run("scene"), "2\n");
  EXPECT_EQ(rich.Run("active Level03"), "1\n");
  // A bought skip opens the next level but is not counted as a completed one.
  EXPECT_EQ(rich.Run("pref EasyComplete"), "0\n");

  // On the last level the skip moves on as Next would, never past the list.
  WorldHarness last;
  // Calls the method directly, since this run never raises a failure that would bring up the fail
  // panel.
  last.Run("pref Cash 1000\n" + StartLevel(ModeNamed("Crismis"), 30) + "call CrismisMode.SkipLevelWithCoins\nstep 2");
  EXPECT_EQ(last.Run("scene"), "5\n");
  EXPECT_EQ(Get(last, "MainMenu.LevelNo"), "1");
}

TEST(LevelPlay, PauseSlowsEverythingAHundredfoldAndResumes) {
  WorldHarness h;
  h.Run(StartLevel(ModeNamed("Crismis"), 1) + "contact enter fail\npress CrismisMode.Pause");
  EXPECT_EQ(h.Run("timescale"), "0.01\n");
  EXPECT_EQ(Get(h, "CrismisMode.pausePanel.active"), "true");
  EXPECT_EQ(Get(h, "CrismisMode.Controlss.active"), "false");
  EXPECT_EQ(Get(h, "CrismisMode.Sound.active"), "false");
  // While paused, game time runs at a hundredth of real time, so a failure timer that is already
  // running slows down but does not stop.
  h.Run("wait-real 10");  // 0.1 s of game time
  EXPECT_EQ(Get(h, "CrismisMode.failPanel.active"), "false");
  h.Run("press CrismisMode.Resume");
  EXPECT_EQ(h.Run("timescale"), "1\n");
  EXPECT_EQ(Get(h, "CrismisMode.pausePanel.active"), "false");
  EXPECT_EQ(Get(h, "CrismisMode.Controlss.active"), "true");
  // The 0.1 seconds that passed during the pause count: 0.1 + 1.85 = 1.95 is still short of the
  // two seconds, and the next 0.1 brings it to 2.05.
  h.Run("wait 1.85");
  EXPECT_EQ(Get(h, "CrismisMode.failPanel.active"), "false");
  h.Run("wait 0.1");
  EXPECT_EQ(Get(h, "CrismisMode.failPanel.active"), "true");

  // A replay from the pause panel starts at normal speed.
  h.Run("call CrismisMode.Pause\ncall CrismisMode.Replay\nstep 2");
  EXPECT_EQ(h.Run("timescale"), "1\n");
}

TEST(LevelPlay, MusicOnAndOff) {
  WorldHarness h;
  h.Run(StartLevel(ModeNamed("Fun"), 1));
  // Go by the effect here: MusicOn stores Sound 1 and silences the game, while MusicOff stores 0
  // and brings the sound back. The button and target sounds follow the stored value.
  h.Run("press FunParking.MusicOn");
  EXPECT_EQ(h.Run("pref Sound"), "1\n");
  EXPECT_EQ(Get(h, "FunParking.Gameplaysound.active"), "false");
  EXPECT_EQ(Get(h, "FunParking.MusicOnTick.active"), "true");
  EXPECT_EQ(Get(h, "FunParking.MusicOfTick.active"), "false");
  h.Run("press FunParking.Pause");
  EXPECT_EQ(Get(h, "FunParking.BtnSound.playing"), "false");
  h.Run("call FunParking.Resume\ncontact enter Finish\nstep");
  EXPECT_EQ(Get(h, "FunParking.targetpoint.playing"), "false");
  // Replay reloads the scene, which brings the music object back, but the pref is still 1. That is
  // why the button sound checked next remains silent.
  h.Run("call FunParking.Replay\nstep 2");
  EXPECT_EQ(Get(h, "FunParking.Gameplaysound.active"), "true");  // back to the scene's state
  h.Run("call FunParking.Pause");
  EXPECT_EQ(Get(h, "FunParking.BtnSound.playing"), "false");  // still silent

  h.Run("call FunParking.Resume\ncall FunParking.MusicOff");
  EXPECT_EQ(h.Run("pref Sound"), "0\n");
  EXPECT_EQ(Get(h, "FunParking.Gameplaysound.active"), "true");
  EXPECT_EQ(Get(h, "FunParking.MusicOfTick.active"), "true");
  h.Run("call FunParking.Pause");
  EXPECT_EQ(Get(h, "FunParking.BtnSound.playing"), "true");
  h.Run("call FunParking.Resume\nwait 5\ncontact enter Finish\nstep");
  EXPECT_EQ(Get(h, "FunParking.targetpoint.playing"), "true");
}

TEST(LevelPlay, DriftMarksItsLevelDone) {
  const Mode& drift = ModeNamed("Drift");
  WorldHarness done;
  // Unlike the cash, Drift's flag is written late: still 0 at 4.5 seconds and 1 at 4.7.
  done.Run(StartLevel(drift, 7) + "contact enter Finish\nwait 4.5");
  EXPECT_EQ(done.Run("pref Multiplayer_lvl7"), "0\n");  // only once the panel shows
  done.Run("wait 0.2");
  EXPECT_EQ(done.Run("pref Multiplayer_lvl7"), "1\n");

  WorldHarness skipped;
  // A skip in Drift marks the level being left, 7, and not the one it leads to. This differs from
  // Easy, where a skip leaves the completion counter alone.
  skipped.Run("pref Cash 1000\n" + StartLevel(drift, 7) + "call Drift_Mode.SkipLevelWithCoins\nstep 2");
  EXPECT_EQ(skipped.Run("pref Multiplayer_lvl7"), "1\n");
  EXPECT_EQ(skipped.Run("pref Multiplayer_lvl8"), "0\n");
  EXPECT_EQ(Get(skipped, "MainMenu.drift_levelno"), "8");
  EXPECT_EQ(skipped.Run("scene"), "7\n");

  // The drift car's own chances are the ones shown.
  skipped.Run("step\ncontact begin Hurdle\nstep");
  // The shown 2 can only come from drift's own handler, as the rival handler's count is still 0.
  EXPECT_EQ(Get(skipped, "Drift_Mode.chance.text"), "2");
  EXPECT_EQ(Get(skipped, "ParkingMultui.count"), "0");
}

TEST(LevelPlay, LeavingDuringTheCompletionWaitsKeepsTheCash) {
  WorldHarness h;
  // Three seconds falls inside the completion waits, before the panel. Cash and counter survive
  // going home because both are written at the park and not at the end of the sequence.
  h.Run(StartLevel(ModeNamed("Arcade"), 1) + "contact enter Finish\nwait 3\ncall ArcadeMode.Home\nstep");
  EXPECT_EQ(h.Run("scene"), "1\n");
  EXPECT_EQ(h.Run("pref Cash"), "500\n");
  EXPECT_EQ(h.Run("pref ArcadeComplete"), "1\n");
}

TEST(LevelPlay, ASceneStartedWithoutALevelPlaysLevelOne) {
  WorldHarness h;
  // No level is set before loading, and the controller has to settle on 1 by itself, both in the
  // menu's number and in the text on screen.
  h.Run("pref CarSelect 1\nscene 5\nstep");
  EXPECT_EQ(Get(h, "MainMenu.LevelNo"), "1");
  EXPECT_EQ(h.Run("active Level01"), "1\n");
  EXPECT_EQ(Get(h, "ArcadeMode.LevelCurrent.text"), "1");

  WorldHarness noCar;  // a store the menu never ran on
  // With no CarSelect stored, the scene starts without putting Car1 in play.
  noCar.Run("scene 5\nstep");
  EXPECT_EQ(noCar.Run("active Car1"), "0\n");
}

TEST(LevelPlay, RivalParkingPlaysTheLevelThePlayerPicked) {
  const Mode& rival = ModeNamed("Rival");
  // From the multiplayer level list (its loader raises fromList).
  WorldHarness list;
  // The two numbers disagree on purpose, 3 from the list against 7 from StartLevel. With fromList
  // raised the list wins and LevelNo is overwritten with 3. The flag is used up by this start, so
  // it cannot steer the next one.
  list.Run("set MainMenu.Multi_levelno 3\nset MultiplayerMode_Parking.fromList true\n" + StartLevel(rival, 7));
  EXPECT_EQ(list.Run("active Level03"), "1\n");
  EXPECT_EQ(Get(list, "MultiplayerMode_Parking.LevelCurrent.text"), "3");
  EXPECT_EQ(Get(list, "MainMenu.LevelNo"), "3");
  EXPECT_EQ(Get(list, "MultiplayerMode_Parking.fromList"), "false");
  list.Run("pref Cash 1000\ncall MultiplayerMode_Parking.SkipLevelWithCoins\nstep 2");
  EXPECT_EQ(Get(list, "MainMenu.Multi_levelno"), "4");
  EXPECT_EQ(Get(list, "MainMenu.LevelNo"), "4");

  // From the level grid of mode 6.
  WorldHarness grid;
  // Here fromList is not raised, so LevelNo wins and the leftover 9 is replaced by 2.
  grid.Run("set MainMenu.Multi_levelno 9\n" + StartLevel(rival, 2) + "contact enter Finish\nwait 5");
  EXPECT_EQ(grid.Run("active Level02"), "1\n");
  EXPECT_EQ(Get(grid, "MultiplayerMode_Parking.Multi_levelno_C.text"), "2");
  EXPECT_EQ(Get(grid, "MainMenu.Multi_levelno"), "2");
  EXPECT_EQ(grid.Run("pref multiComplete"), "1\n");
}

TEST(LevelPlay, StoreLinksOpenTheirPages) {
  struct Case {
    const char* mode;
    const char* op;
    const char* page;
  } cases[] = {{"Easy", "Gamelinksniper", "A"},
               {"Fun", "Gamelinksniper", "B"},
               {"Crismis", "Ad1", "A"},
               {"Arcade", "Gamelinksniper", "B"},
               {"Rival", "Gamelinksniper", "A"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.mode);
    const Mode& m = ModeNamed(c.mode);
    WorldHarness h;
    // Test addresses are set before the scene runs, so the opened page can be told apart by its
    // last letter.
    h.settings.Set("store.pageA", "https://example.org/a");
    h.settings.Set("store.pageB", "https://example.org/b");
    h.Run(StartLevel(m, 1) + "contact enter fail\nwait 2.1\npress " + m.ctrl + "." + c.op);
    // Has to stop the test on failure, because the next line indexes the first entry.
    ASSERT_EQ(h.url.opened.size(), 1u);
    EXPECT_EQ(h.url.opened[0], std::string("https://example.org/") + (c.page[0] == 'A' ? "a" : "b"));
  }
}

// ---- the contact rules that differ per handler --------------------------------

struct TagCase {
  const char* handler;
  const char* ctrl;
  const char* contact;  // enter, begin, stay, end
  const char* tag;
  int countBefore;
  // What follows: chances after, the controller's dropBool, a hit sound, an "exit" line.
  int countAfter;
  bool parked;
  bool sound;
  bool exitLog;
};

const TagCase kTagCases[] = {
    // A "cars" contact means nothing to the two rival-race handlers.
    {"ParkingF", "FunParking", "begin", "cars", 3, 2, false, false, false},
    {"ParkingDrift", "Drift_Mode", "begin", "cars", 3, 3, false, false, false},
    {"ParkingMultui", "MultiplayerMode_Parking", "stay", "cars", 3, 3, false, false, false},
    // "crash" only for them; "hurdl" not for Easy Parking.
    {"ParkingDrift", "Drift_Mode", "begin", "crash", 3, 2, false, false, false},
    {"Arcadeparking", "ArcadeMode", "begin", "crash", 3, 3, false, false, false},
    {"ParkingE", "EasyParking", "begin", "hurdl", 3, 3, false, false, false},
    {"ParkingCrismis", "CrismisMode", "begin", "hurdl", 3, 2, false, false, false},
    // "aifinish" parks only the two rival-race handlers.
    {"ParkingMultui", "MultiplayerMode_Parking", "enter", "aifinish", 3, 3, true, false, false},
    {"ParkingDrift", "Drift_Mode", "enter", "aifinish", 3, 3, true, false, false},
    {"ParkingE", "EasyParking", "enter", "aifinish", 3, 3, false, false, false},
    // Hit sounds: Easy Parking's "Hurdle" only while chances remain.
    {"ParkingE", "EasyParking", "stay", "Hurdle", 1, 1, false, true, false},
    {"ParkingE", "EasyParking", "stay", "Hurdle", 0, 0, false, false, false},
    {"ParkingF", "FunParking", "stay", "Hurdle", 0, 0, false, true, false},
    {"ParkingF", "FunParking", "stay", "cars", 0, 0, false, false, false},
    {"ParkingDrift", "Drift_Mode", "stay", "crash", 1, 1, false, true, false},
    {"ParkingDrift", "Drift_Mode", "stay", "crash", 0, 0, false, false, false},
    {"ParkingMultui", "MultiplayerMode_Parking", "stay", "hurdl", 0, 0, false, true, false},
    // Collision end: drift's "crash" always logs, its "hurdl" only with chances.
    {"ParkingDrift", "Drift_Mode", "end", "crash", 0, 0, false, false, true},
    {"ParkingDrift", "Drift_Mode", "end", "hurdl", 0, 0, false, false, false},
    {"ParkingDrift", "Drift_Mode", "end", "hurdl", 2, 2, false, false, true},
    {"ParkingF", "FunParking", "end", "hurdl", 0, 0, false, false, true},
    {"ParkingE", "EasyParking", "end", "Hurdle", 0, 0, false, false, false},
    {"ParkingE", "EasyParking", "end", "Hurdle", 1, 1, false, false, true},
};

TEST(LevelPlayContacts, TagRulesPerHandler) {
  for (const TagCase& c : kTagCases) {
    SCOPED_TRACE(std::string(c.handler) + " " + c.contact + " " + c.tag + " at " + std::to_string(c.countBefore));
    WorldHarness h;
    // A bare car with one handler is enough here. Without a level around it, nothing else can
    // touch the count or use up the flags.
    eng::World& w = h.world();
    eng::Object& car = w.CreateObject("TestCar");
    car.SetTag("Player");
    eng::Object& hit = w.CreateObject("Hit", &car);
    auto& src = w.AddComponent<eng::AudioSource>(hit);
    // Starts switched off, so finding it enabled afterwards proves that the handler turned it on.
    src.SetEnabled(false);
    w.AddComponent(car, *w.registry().Find(c.handler));
    // The order matters: hit is set before the step that starts the handler, count after it
    // because starting resets it to 3, and the log is emptied last so that only the contact's own
    // lines remain.
    h.Run(std::string("set ") + c.handler + ".hit Hit\nstep\nset " + c.handler + ".count " +
          std::to_string(c.countBefore) + "\nlog\ncontact " + c.contact + " " + c.tag + " on TestCar");
    EXPECT_EQ(Get(h, std::string(c.handler) + ".count"), std::to_string(c.countAfter));
    EXPECT_EQ(Get(h, std::string(c.ctrl) + ".dropBool"), c.parked ? "true" : "false");
    EXPECT_EQ(Get(h, std::string(c.handler) + ".Parked"), c.parked ? "true" : "false");
    EXPECT_EQ(src.enabled(), c.sound);
    std::string log = h.Run("log");
    EXPECT_EQ(log.find("exit") != std::string::npos, c.exitLog) << log;
  }
}

TEST(LevelPlayContacts, HandlerStartResetsChancesAndTimeScale) {
  WorldHarness h;
  // Leaves a count of -4 and a time scale of 0.01 behind, then loads the scene afresh without
  // resuming. Either one would spoil the new level if it carried over.
  h.Run(StartLevel(ModeNamed("Crismis"), 1) + "set ParkingCrismis.count -4\ncall CrismisMode.Pause\nscene 4\nstep");
  EXPECT_EQ(h.Run("timescale"), "1\n");
  EXPECT_EQ(Get(h, "ParkingCrismis.count"), "3");
}

TEST(LevelPlayContacts, LongContactCostsOneChanceAndKeepsSounding) {
  WorldHarness h;
  // Only the begin costs a chance. The stay contacts repeat for as long as the cars touch, so they
  // must not lower the count.
  h.Run(StartLevel(ModeNamed("Fun"), 1) + "contact begin Hurdle\ncontact stay Hurdle");
  EXPECT_EQ(Get(h, "ParkingF.count"), "2");
  // Each stay starts its own timer. The first sound starts at 0 and the second at 1 second, and by
  // the look at 1.5 the first timer has run out and switched off the source they share.
  h.Run("wait 1\ncontact stay Hurdle\nwait 0.5");
  // The first sound's end switches the source off though the second still waits.
  EXPECT_EQ(h.Run("active Car1"), "1\n");
  EXPECT_EQ(h.Run("get ParkingF.hit.enabled"), "false\n");
  h.Run("contact stay Hurdle");
  EXPECT_EQ(h.Run("get ParkingF.hit.enabled"), "true\n");
  EXPECT_EQ(Get(h, "ParkingF.count"), "2");
}

TEST(LevelPlayContacts, SolidFinishParksAfterItsDelay) {
  struct Case {
    const char* mode;
    const char* handler;
    double delay;
  } cases[] = {{"Easy", "ParkingE", 0.5}, {"Crismis", "ParkingCrismis", 0.3}};
  for (auto c : cases) {
    SCOPED_TRACE(c.mode);
    const Mode& m = ModeNamed(c.mode);
    WorldHarness h;
    // A begin contact with Finish parks after a delay, while an enter contact parks at once. The
    // looks fall 0.05 seconds either side of it: 0.45 and 0.55 for Easy, 0.25 and 0.35 for
    // Crismis.
    h.Run(StartLevel(m, 1) + "contact begin Finish\nwait " + std::to_string(c.delay - 0.05));
    EXPECT_EQ(Get(h, S(m, "dropBool")), "false");
    h.Run("wait 0.1");
    // Raised and already consumed by the watch.
    EXPECT_EQ(h.Run("pref Cash"), "500\n");
    EXPECT_EQ(Get(h, std::string(c.handler) + ".Parked"), "false");
  }
}

}  // namespace

namespace {

// Through real physics: the car drives down its lane into the spot.
TEST_P(LevelPlayModes, DrivesIntoTheSpot) {
  const Mode& m = GetParam();
  WorldHarness h;
  h.Run(StartLevel(m, 1));
  std::string out, err;
  // Where the drive command is refused the test is skipped with the console's message, not failed.
  if (!h.TryRun("drive 0.6 0 0", out, err)) GTEST_SKIP() << err;
  bool parked = false;
  // Allows up to 20 seconds of game time in half-second looks and stops at the first sign of a
  // park.
  for (int i = 0; i < 40 && !parked; ++i) {
    h.Run("wait 0.5");
    // The completion camera comes on at the park, well before the panel, so checking both catches
    // the park early.
    parked = Get(h, S(m, "completePanel.active")) == "true" || Get(h, S(m, "CompCam1.active")) == "true";
  }
  EXPECT_TRUE(parked) << "car at " << Get(h, S(m, "Car1.position"));
  EXPECT_EQ(Get(h, S(m, "failPanel.active")), "false");
  EXPECT_EQ(Get(h, std::string(m.handler) + ".count"), "3");  // the lane is clear
  // Lets go of the controls and waits out the completion sequence, so that the panel must be up by
  // the last check.
  h.Run("drive 0 0 0\nwait 5");
  EXPECT_EQ(Get(h, S(m, "completePanel.active")), "true");
}

}  // namespace
