// First-run defaults (SetPrefsForFirstTime) and the keys.
#include <gtest/gtest.h>

#include "progress/keys.h"
#include "progress/modes.h"
#include "support/fixtures.h"

using progress::CarColorKey;
using progress::CarRimKey;

namespace {

// Gathers the keys that don't belong to one colour or rim: fifteen named ones plus "Car2" to
// "Car7", 21 in all. The tests below walk this list, so a key left out here goes unchecked by
// them.
std::vector<std::string> AllFixedKeys() {
  using namespace progress;
  std::vector<std::string> k = {kCash,          kCarSelect,       kMode,
                                kModesel,       kRivalSelection,  kSound,
                                kAdsCount,      kFirstTime,       kEasyComplete,
                                kFunComplete,   kCrismisComplete, kArcadeComplete,
                                kMultiComplete, kMultiModeLock,   kDriftModeLock};
  // Ownership keys number the cars 2 to 7, while the colour and rim keys number them 0 to 6.
  for (int c = 2; c <= 7; ++c) k.push_back(CarOwnedKey(c));
  return k;
}

}  // namespace

TEST(Keys, HaveThePartsExactTexts) {
  EXPECT_EQ(progress::CarOwnedKey(2), "Car2");
  EXPECT_EQ(CarColorKey(1, 0), "Car1Color0");
  EXPECT_EQ(CarRimKey(6, 6), "Car6Rim6");
  EXPECT_EQ(progress::MultiplayerLevelKey(20), "Multiplayer_lvl20");
  EXPECT_EQ(progress::LevelKey("Fun_lvl", 3), "Fun_lvl3");
  EXPECT_EQ(AllFixedKeys().size(), 21u);
}

// A missing key reads 0, which for a colour or rim also means unlocked. That is why the first run
// has to write the 1s.
TEST(FirstRun, AFreshStoreReadsZeroEverywhere) {
  eng::MemoryPrefs p;
  for (auto& k : AllFixedKeys()) EXPECT_EQ(p.GetInt(k), 0) << k;
  for (int c = 0; c < 7; ++c)
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(p.GetInt(CarColorKey(c, i)), 0);
      EXPECT_EQ(p.GetInt(CarRimKey(c, i)), 0);
    }
}

TEST(FirstRun, LocksEverythingButColourAndRimZeroOfEachCar) {
  eng::MemoryPrefs p;
  progress::SetPrefsForFirstTime(p);
  EXPECT_EQ(p.GetInt("FirstTime"), 1);
  for (int c = 0; c < 7; ++c)
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(p.GetInt(CarColorKey(c, i)), i == 0 ? 0 : 1) << CarColorKey(c, i);
      EXPECT_EQ(p.GetInt(CarRimKey(c, i)), i == 0 ? 0 : 1) << CarRimKey(c, i);
    }
  // No cash, no cars, no progress.
  for (auto& k : AllFixedKeys())
    if (k != "FirstTime") { EXPECT_EQ(p.GetInt(k), 0) << k; }
  // One "FirstTime" plus 7 cars x 7 indices x 2 kinds = 98. The keys set to 0 are stored too and
  // count here.
  EXPECT_EQ(p.size(), 1u + 98u);
}

// The log holds key names only, in order and with repeats, so it has 113 entries for 99 distinct
// keys; the test above checks the values.
TEST(FirstRun, WritesInThePartsExactOrder) {
  eng::MemoryPrefs p;
  progress::SetPrefsForFirstTime(p);
  std::vector<std::string> want{"FirstTime"};
  // The colour or rim index is the outer loop and the car the inner one: Car0Rim0, Car0Color0,
  // Car1Rim0 and so on.
  for (int i = 0; i < 7; ++i)
    for (int c = 0; c < 7; ++c) {
      want.push_back(CarRimKey(c, i));
      want.push_back(CarColorKey(c, i));
    }
  // The second pass goes back over index 0 of each car, this time colour before rim.
  for (int c = 0; c < 7; ++c) {
    want.push_back(CarColorKey(c, 0));
    want.push_back(CarRimKey(c, 0));
  }
  ASSERT_EQ(want.size(), 1u + 98u + 14u);
  EXPECT_EQ(p.writes, want);
}

TEST(FirstRun, ASecondRunChangesNothingEvenAfterAnUnlock) {
  eng::MemoryPrefs p;
  progress::SetPrefsForFirstTime(p);
  p.SetInt(CarColorKey(3, 4), 0);  // bought in the garage
  p.SetInt("Cash", 200);
  // Counted after the two changes above, so only writes by the second run could raise it.
  size_t writes = p.writes.size();
  progress::SetPrefsForFirstTime(p);
  EXPECT_EQ(p.writes.size(), writes) << "it writes nothing at all";
  EXPECT_EQ(p.GetInt(CarColorKey(3, 4)), 0);
  EXPECT_EQ(p.GetInt(CarColorKey(3, 5)), 1);
  EXPECT_EQ(p.GetInt("Cash"), 200);
}

TEST(FirstRun, TheMainMenuRunsItWhenItStarts) {
  testing_support::WorldHarness h;
  h.Run("scene 1");
  EXPECT_EQ(h.prefs.GetInt("FirstTime"), 1);
  EXPECT_EQ(h.prefs.GetInt(CarColorKey(2, 0)), 0);
  EXPECT_EQ(h.prefs.GetInt(CarColorKey(2, 1)), 1);
  // The first start left this rim at 1; a repeat of the defaults would lock it again.
  h.prefs.SetInt(CarRimKey(0, 6), 0);
  h.Run("scene 1");
  EXPECT_EQ(h.prefs.GetInt(CarRimKey(0, 6)), 0) << "the menu's next start leaves the unlock alone";
}

TEST(LevelNumbers, AreProcessWideZeroAtStartAndSurviveLoads) {
  testing_support::WorldHarness h;
  EXPECT_EQ(h.Run("get MainMenu.LevelNo\nget MainMenu.Multi_levelno\nget MainMenu.drift_levelno"), "0\n0\n0\n");
  h.Run("scene 1\nset MainMenu.LevelNo 4\nset MainMenu.drift_levelno 20\nscene 0\nscene 1");
  // Read straight from the C++ variable, which shows that the script's set reached it and that two
  // scene loads left it alone.
  EXPECT_EQ(progress::LevelNo, 4);
  EXPECT_EQ(h.Run("get MainMenu.drift_levelno"), "20\n");
}
