// The main menu on the real scene: buying the level lists, the lock covers,
// the sound switch, the level grid and the progress markers.
#include <gtest/gtest.h>

#include "menu/main_menu.h"
#include "menu/markers.h"
#include "platform/engine/components.h"
#include "progress/modes.h"
#if PARKING_HAS_FRONT
#include "platform/front/ui/layout.h"
#endif
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

// Fetches the live menu by looking its type up in the registry, so scene 1 must be loaded before
// the call. Tests that load the scene again call it again instead of keeping the old reference.
MainMenu& Menu(WorldHarness& h) {
  auto* m = h.world().LiveInstance(*h.world().registry().Find<MainMenu>());
  EXPECT_NE(m, nullptr);
  return *static_cast<MainMenu*>(m);
}

// Turns the level buttons into one character each, in list order, so the string compares as a
// picture of the grid: index 0 is level 1, and 110... means that levels 1 and 2 can be pressed.
std::string Pressable(MainMenu& m) {
  std::string s;
  for (auto& b : m.levels) s += b->pressable ? '1' : '0';
  return s;
}

// One purchase attempt. The op is the button pressed on MainMenu, key is the preference that
// records the purchase, and lock and popup are scene object names used in the console
// expectations.
struct BuyCase {
  const char* op;
  int cash;
  bool bought;
  const char* lock;
  const char* key;
  const char* popup;
};

class MenuBuy : public testing::TestWithParam<BuyCase> {};

// Each list is tried with exactly its price and with one coin less, which pins the comparison as
// cash at or above the price. The Drive button comes first because the lists are reached through
// it.
TEST_P(MenuBuy, PriceIsEnoughAndOneShortIsNot) {
  const BuyCase& c = GetParam();
  WorldHarness h;
  h.prefs.SetInt("Cash", c.cash);
  h.Run("scene 1\npress MainMenu.Drive_btn\npress MainMenu." + std::string(c.op));
  // The price is worked out from the button name, so a further list in the table needs its own
  // price here as well.
  int price = std::string(c.op) == "MultiLvlModebtn_lock" ? 25000 : 40000;
  // With 25000 in hand the purchase leaves 0; with 24999 the amount must stay untouched, as a
  // refused purchase takes nothing.
  EXPECT_EQ(h.prefs.GetInt("Cash"), c.bought ? c.cash - price : c.cash);
  EXPECT_EQ(h.prefs.GetInt(c.key), c.bought ? 1 : 0);
  // Cover and popup move together: a purchase leaves both hidden, a refusal leaves the cover on
  // and brings the popup up.
  h.Run(std::string("expect active ") + c.lock + " == " + (c.bought ? "0" : "1"));
  h.Run(std::string("expect active ") + c.popup + " == " + (c.bought ? "0" : "1"));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, MenuBuy,
    testing::Values(
        BuyCase{"MultiLvlModebtn_lock", 25000, true, "Multiplayer Lock", "multimodelock", "Multiplayer Cash Popup"},
        BuyCase{"MultiLvlModebtn_lock", 24999, false, "Multiplayer Lock", "multimodelock", "Multiplayer Cash Popup"},
        BuyCase{"DriftModebtn_lock", 40000, true, "Drift Lock", "Driftmodelock", "Drift Cash Popup"},
        BuyCase{"DriftModebtn_lock", 39999, false, "Drift Lock", "Driftmodelock", "Drift Cash Popup"}));

// The store starts without cash, so both presses fail, at 0 s and at 2 s. Both popups are still up
// at 3 s and both are gone at 3.15 s. The second one therefore goes after little more than a
// second: the timer runs from the first failure and is not restarted by the second.
TEST(MenuBuyPopup, HidesBothPopupsThreePointOneSecondsAfterTheFirstFailure) {
  WorldHarness h;
  h.Run(R"(scene 1
press MainMenu.Drive_btn
press MainMenu.MultiLvlModebtn_lock
wait 2
press MainMenu.DriftModebtn_lock
wait 1
expect active Multiplayer Cash Popup == 1
expect active Drift Cash Popup == 1
wait 0.15
expect active Multiplayer Cash Popup == 0
expect active Drift Cash Popup == 0)");
}

// Two separate script runs share one directory, so the second sees just what the first one stored
// there.
TEST(MenuLocks, CoversStayOffAfterARestartOfTheGame) {
  testing_support::TempDir dir;
  // The cash equals the price of the drift list, so the balance of 0 proves that the purchase went
  // through before the run ended.
  auto first = testing_support::RunScript(R"(pref Cash 40000
scene 1
press MainMenu.Drive_btn
press MainMenu.DriftModebtn_lock
expect pref Cash == 0
)",
                                          dir.path());
  // The second run means nothing without the stored purchase, so a failure here stops the test.
  ASSERT_EQ(first.status, 0) << first.err;
  // The multiplayer cover is checked too: buying one list must not open the other. Pressing the
  // plain drift button then shows that the list really opens, not just that its cover is gone.
  auto second = testing_support::RunScript(R"(scene 1
press MainMenu.Drive_btn
expect active Drift Lock == 0
expect active Multiplayer Lock == 1
press MainMenu.DriftModebtn
expect active Drift Levels == 1
)",
                                           dir.path());
  EXPECT_EQ(second.status, 0) << second.err;
}

// Starts the menu twice on one store. The first start writes the first-run defaults; the second
// must reset the time scale and the selected car, yet leave the colour preferences as they are.
TEST(MenuStart, ResetsTimeScaleCarAndKeepsFirstRunDefaultsOnce) {
  WorldHarness h;
  h.prefs.SetInt("CarSelect", 4);
  h.Run("scene 1");
  // Stands for leaving a level in slow motion: the menu has to bring the scale back to 1 itself.
  h.world().time().timeScale = 0.01f;
  h.prefs.SetInt("Car0Color3", 0);  // bought since the first run
  // Car0Color3 still at 0 shows that the defaults were not written a second time, while Car1Color3
  // at 1 shows that they had been written at all.
  h.Run(
      "scene 1\nexpect timescale == 1\nexpect pref CarSelect == 1\nexpect pref Car0Color3 == 0\n"
      "expect pref Car1Color3 == 1\nexpect pref Car1Color0 == 0\nexpect get MainMenu.MenuCash.text == 0");
  EXPECT_EQ(h.prefs.GetInt("FirstTime"), 1);
}

// Follows the click sound's play counter through the switch. The stored value is inverted: Sound
// at 1 means silent, and pressing SoundOn is what turns the sound off, while SoundOff brings it
// back.
TEST(MenuSound, TheSwitchSilencesClicksAndSurvivesARestart) {
  WorldHarness h;
  h.Run("scene 1\npress MainMenu.Setting_btn");
  MainMenu* m = &Menu(h);
  // The settings press has already clicked once, so this count is the baseline for the silent
  // presses below.
  int plays = m->BtnSound->plays;
  EXPECT_EQ(plays, 1);
  h.Run(
      "press MainMenu.SoundOn\nexpect pref Sound == 1\nexpect active Menu Music == 0\n"
      "press MainMenu.SettingBack_btn\npress MainMenu.Setting_btn\npress MainMenu.Quit_btn\npress MainMenu.QuitNo");
  // Five presses came after the baseline, the one on the switch included, and none of them may add
  // a click.
  EXPECT_EQ(m->BtnSound->plays, plays);
  // A restart keeps the switch where the player left it.
  h.Run(
      "scene 1\nexpect active Menu Music == 0\nexpect active Sound Off == 0\npress MainMenu.Setting_btn\n"
      "expect active Sound Off == 1\npress MainMenu.SoundOff\nexpect active Menu Music == 1");
  // The scene was loaded again, so both the menu and its counter are read afresh; the earlier
  // count belongs to the earlier instance.
  m = &Menu(h);
  plays = m->BtnSound->plays;
  h.Run("press MainMenu.SettingBack_btn");
  EXPECT_EQ(m->BtnSound->plays, plays + 1);
}

// A mode's counter holds the number of completed levels, and the grid opens one more than that, up
// to its 20 buttons. The cases share one harness on purpose, since some of them depend on the grid
// left by the case before.
TEST(MenuLevelStatus, ButtonsFollowTheCounterOfTheChosenMode) {
  WorldHarness h;
  h.Run("scene 1\npress MainMenu.Drive_btn\npress MainMenu.parkingModebtn\npress MainMenu.SelectMode 1");
  MainMenu& m = Menu(h);
  EXPECT_EQ(Pressable(m), "10000000000000000000") << "a fresh store opens level 1 only";
  // Counter 5 gives six open buttons and 10 gives eleven. Counter 19 opens the twentieth, and 25
  // must still give 20 without running past the end.
  struct Case {
    const char* key;
    int value;
    int mode;
    const char* want;
  } cases[] = {
      {"EasyComplete", 5, 1, "11111100000000000000"},     {"FunComplete", 19, 2, "11111111111111111111"},
      {"CrismisComplete", 25, 3, "11111111111111111111"}, {"ArcadeComplete", 10, 4, "11111111111000000000"},
      {"multiComplete", 0, 6, "10000000000000000000"},  // from a mode at 10 to one at 0
      {"EasyComplete", 5, 5, "10000000000000000000"},   // the quiz has no grid: unchanged
  };
  // The order of the rows matters. Going from eleven open buttons to a counter of 0 proves that
  // buttons are closed again as well as opened. The quiz row then sets EasyComplete to 5, which
  // would show six open buttons if mode 5 refreshed the grid, but the single one from the previous
  // row must remain.
  for (auto& c : cases) {
    h.prefs.SetInt(c.key, c.value);
    // The quiz has no mode button: it is called as SelectMode would be.
    h.Run("press MainMenu.LvlBackbtn\n" + std::string(c.mode == 5 ? "call" : "press") + " MainMenu.SelectMode " +
          std::to_string(c.mode));
    EXPECT_EQ(Pressable(m), c.want) << c.key << " " << c.value << " mode " << c.mode;
  }
  // The quiz leaves the grid alone but is still stored as the chosen mode.
  EXPECT_EQ(h.prefs.GetInt("mode"), 5);
}

// Walks through three marker classes that look at their keys at different times. A marker
// disappears when its key is exactly 1, so other non-zero values are part of the setup.
TEST(MenuMarkers, ListsHideOnlyTheMarkersOfLevelsWhoseKeyIsOne) {
  WorldHarness h;
  h.prefs.SetInt("multimodelock", 1);
  h.prefs.SetInt("Multiplayer_lvl2", 1);
  // A value of 2 must not count as done; marker 3 stays visible.
  h.prefs.SetInt("Multiplayer_lvl3", 2);
  h.prefs.SetInt("Multiplayer_lvl19", 1);
  // The list has 19 markers, so the key of level 20 has nothing to hide and must do no harm.
  h.prefs.SetInt("Multiplayer_lvl20", 1);
  // Belongs to the easy grid, which is checked further down, and must not affect marker 4 of the
  // multiplayer list.
  h.prefs.SetInt("lvl4", 1);
  h.Run("scene 1\npress MainMenu.Drive_btn\npress MainMenu.MultilvlModebtn\nstep");
  std::string shown;
  for (int i = 0; i < 19; ++i) {
    std::string out, err;
    // The console prints 1 or 0 for each marker, and these are joined into one string so that a
    // mismatch shows the whole list at once.
    ASSERT_TRUE(h.TryRun("active MultiPlayer_Levels.GreenMultiPlayerMode[" + std::to_string(i) + "]", out, err)) << err;
    shown += out;
  }
  // The zeros are at positions 2 and 19, the two levels whose key is 1.
  EXPECT_EQ(shown, "1011111111111111110");
  // The easy grid acts each time it is shown (on the mark itself: a locked tile hides its holder too).
  h.Run("press MainMenu.LvlBackbtnMulti\npress MainMenu.parkingModebtn\npress MainMenu.SelectMode 1");
  auto* colors = static_cast<LevelColors*>(h.world().LiveInstance(*h.world().registry().Find<LevelColors>()));
  EXPECT_FALSE(colors->Green4->activeSelf());
  EXPECT_TRUE(colors->Green5->activeSelf());
  // The Fun grid looks again every frame.
  eng::Object* fun = h.world().FindAny("Fun Level Panel");
  fun->SetActive(true);
  h.Run("step\nexpect active LevelColors_F.Green7 == 1");
  // The key changes while the grid is already on show, so only a check made during the next step
  // can hide the marker. Marker 30 has no key set and must stay.
  h.prefs.SetInt("Fun_lvl7", 1);
  h.Run("step\nexpect active LevelColors_F.Green7 == 0\nexpect active LevelColors_F.Green30 == 1");
}

// Tile 20 of every grid and list wears a NEW tag that is the tiles' own: no
// marker class holds it (theirs stop at 19), and it shows until the level is done.
TEST(MenuMarkers, TileTwentyShowsItsOwnNewTagUntilItsLevelIsDone) {
  // The rule for being done differs by list: the easy grid compares its counter, where 20 means
  // that level 20 is complete, while the two lists look at the stars stored for the level.
  const struct {
    const char* panel;
    const char* open;  // the console lines that show it
    const char* doneKey;
    int done;
  } cases[] = {
      {"Level Panel", "press MainMenu.parkingModebtn\npress MainMenu.SelectMode 1", "EasyComplete", 20},
      {"Multiplayer Levels", "press MainMenu.MultilvlModebtn", "MultiStars20", 2},
      {"Drift Levels", "press MainMenu.DriftModebtn", "DriftStars20", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel);
    WorldHarness h;
    // With 19 levels done tile 20 is unlocked but not yet completed, which is the one state in
    // which its tag should show.
    h.prefs.SetInt("EasyComplete", 19);
    h.prefs.SetInt("multimodelock", 1);
    h.prefs.SetInt("Driftmodelock", 1);
    h.prefs.SetInt("Multiplayer_lvl20", 1);  // the markers' key: not the tiles' rule
    // The wait gives the tiles time to refresh before they are read; the same wait follows the
    // change of the done key below.
    h.Run("scene 1\npress MainMenu.Drive_btn\n" + std::string(c.open) + "\nwait 0.6");
    eng::Object* panel = h.world().FindAny(c.panel);
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    eng::Object* holder = panel->FindChild("Level 20")->FindChild("Unplayed");
    ASSERT_NE(holder, nullptr);
    eng::Object* tag = holder->FindChild("New");
    ASSERT_NE(tag, nullptr);
    EXPECT_TRUE(tag->activeInHierarchy());
    // The null pointer argument carries nothing but the type T, which selects the marker class to
    // look up; it is not dereferenced. The lambda then searches the markers of the live instances
    // of that class for this tag.
    auto heldBy = [&]<class T>(T*) {
      for (eng::Component* m : h.world().InstancesOf(*h.world().registry().Find<T>()))
        for (auto& r : static_cast<T*>(m)->markers)
          if (r.get() == tag) return true;
      return false;
    };
    EXPECT_FALSE(heldBy(static_cast<MultiPlayer_Levels*>(nullptr)) || heldBy(static_cast<Drift_Levels*>(nullptr)));
    // The panel stays open while the key changes, so the tag has to go without the list being
    // opened again.
    h.prefs.SetInt(c.doneKey, c.done);
    h.Run("wait 0.6");
    EXPECT_FALSE(tag->activeInHierarchy());
  }
}

// Plays level 1 of four modes with the bot, then returns to the menu to see what the grid made of
// it. This ties the key written by the gameplay scene to the key read by the markers.
TEST(MenuMarkers, CompletingALevelTakesItsNewMarkOffTheGrid) {
  struct Row {
    int mode, scene;
    const char* key;
  } rows[] = {{1, 2, "lvl"}, {2, 3, "Fun_lvl"}, {3, 4, "Cris_lvl"}, {4, 5, "Arcade_lvl"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    WorldHarness h;
    // The key is checked before the bot drives as well as after, so the 1 is known to come from
    // finishing the level. Level 2 must remain at 0, as completing a level marks that level alone.
    h.Run("pref CarSelect 1\nset MainMenu.LevelNo 1\nscene " + std::to_string(r.scene) +
          "\nstep\nwait 5.1\nexpect pref " + r.key + "1 == 0\nbot 40\nwait 1\nexpect pref " + r.key +
          "1 == 1\nexpect pref " + r.key + "2 == 0");
    // Back on the grid of that mode: no NEW on the level done, NEW on the one it opened, none on a locked one.
    h.Run("scene 1\npress MainMenu.Drive_btn\npress MainMenu.parkingModebtn\npress MainMenu.SelectMode " +
          std::to_string(r.mode) + "\nstep 2");
    eng::Object* grid = h.world().FindAny("Level Panel");
    // Looks at the tag in the hierarchy, so a hidden holder counts as no tag; this is how a locked
    // tile gives false although nobody completed its level.
    auto newShown = [&](int level) {
      eng::Object* tag = grid->FindChild("Level " + std::to_string(level))->FindChild("Unplayed")->FindChild("New");
      return tag->activeInHierarchy();
    };
    EXPECT_FALSE(newShown(1));
    // Finishing level 1 raises the counter to 1, which opens level 2 and no further.
    EXPECT_TRUE(newShown(2));
    EXPECT_FALSE(newShown(3)) << "locked";
  }
}

#if PARKING_HAS_FRONT
// Guards against panels that fit one aspect ratio and leave a strip of the scene visible on
// others.
TEST(MenuLayout, FullScreenPanelsCoverTheWholeScreenAtEveryShape) {
  WorldHarness h;
  h.Run("scene 1");
  const char* panels[] = {"Series Panel",       "Mode Panel",      "Level Panel",  "Level Page 2",
                          "Multiplayer Levels", "Drift Levels",    "Store Panel",  "Quit Panel",
                          "Popup Panel",        "Parking Loading", "Drift Loading"};
  // The shapes run from 4:3, as 800x600, through 16:9 to 1600x720, which is about 2.22:1. Narrow
  // and wide screens can fail on different edges.
  for (auto [w, h2] :
       {std::pair{1280, 720}, std::pair{800, 600}, std::pair{1024, 768}, std::pair{1560, 720}, std::pair{1600, 720}})
    for (const char* name : panels) {
      const front::PixelRect r = front::WidgetRect(*h.world().FindAny(name), w, h2);
      // A panel may reach beyond the screen but must not fall short: its left and top lie at or
      // before 0, its right and bottom at or past the screen size.
      EXPECT_TRUE(r.x <= 0 && r.y <= 0 && r.x + r.w >= w && r.y + r.h >= h2) << name << " at " << w << "x" << h2;
    }
}
#endif

// A level-indexed marker on a small object of its own.
template <class T>
std::string IndexedShown(WorldHarness& h, int level, int32_t* var, int preset) {
  eng::World& w = h.world();
  eng::Object& root = w.CreateObject("Markers");
  // The root is switched off before the component is added, so that the component first wakes with
  // its list filled and the level variable set.
  root.SetActive(false);
  auto& c = w.AddComponent<T>(root);
  for (int i = 0; i < 4; ++i) {
    eng::Object& o = w.CreateObject("L" + std::to_string(i + 1), &root);
    // Bit i of the preset is the state of object i before the component acts, counted from the
    // lowest bit: 0b1000 lights just the fourth. It reveals whether a class clears the others or
    // leaves them.
    o.SetActive((preset >> i) & 1);
    c.levels.push_back(&o);
  }
  *var = level;
  // From here the component runs; the frame after it lets the component do its work before the
  // states are read.
  root.SetActive(true);
  w.Frame(1.0f / 60);
  std::string s;
  for (auto& l : c.levels) s += l->activeSelf() ? '1' : '0';
  // Removes the root and runs a frame so that the next call in the same world does not start
  // beside the old markers.
  w.Destroy(root);
  w.Frame(1.0f / 60);
  return s;
}

// The marker classes differ in what they do with the other entries, and the presets are chosen to
// bring that out.
TEST(MenuMarkers, LevelIndexedMarkersShowTheLevelBeingPlayed) {
  WorldHarness h;
  // Level 0 matches no entry, yet this class still turns the preset ones off. With level 3 it
  // leaves the third alone.
  EXPECT_EQ(IndexedShown<EasyPArkingAnalytics>(h, 0, &progress::LevelNo, 0b1111), "0000");
  EXPECT_EQ(IndexedShown<EasyPArkingAnalytics>(h, 3, &progress::LevelNo, 0b1111), "0010");
  // This class adds the sign of level 2 and does not clear the fourth, which was on beforehand,
  // hence 0101.
  EXPECT_EQ(IndexedShown<ArcadeCompAnalytics>(h, 2, &progress::LevelNo, 0b1000), "0101");
  // Level 9 lies beyond the four entries: the call must neither touch nor reach outside the list,
  // so the preset 1000 comes back.
  EXPECT_EQ(IndexedShown<Crimismodelevelcomp>(h, 9, &progress::LevelNo, 0b0001), "1000");
  // The multiplayer class reads a level variable of its own instead of LevelNo.
  EXPECT_EQ(IndexedShown<completeanalyticsmulti>(h, 4, &progress::Multi_levelno, 0), "0001");
  // These variables outlive the harness, so they are put back for the tests that follow.
  progress::LevelNo = 0;
  progress::Multi_levelno = 0;
}

// In the shipped scenes each level carries its sign over the start, and the
// scene's markers show the sign of the level being played.
TEST(MenuMarkers, EachGameplaySceneShowsTheSignOfTheLevelPlayed) {
  struct Case {
    int scene, level;
  };
  // Covers scenes 2 to 6, with levels from the first to the twentieth, including numbers on both
  // sides of 10 for the object names below.
  for (Case c : {Case{2, 1}, Case{2, 7}, Case{3, 4}, Case{4, 12}, Case{5, 20}, Case{6, 3}}) {
    SCOPED_TRACE(testing::Message() << "scene " << c.scene << " level " << c.level);
    WorldHarness h;
    h.prefs.SetInt("CarSelect", 1);
    // Both level variables are set, so the same setup serves the scenes whichever of the two they
    // read.
    h.Run("set MainMenu.LevelNo " + std::to_string(c.level) + "\nset MainMenu.Multi_levelno " +
          std::to_string(c.level) + "\nscene " + std::to_string(c.scene) + "\nstep 2");
    eng::Object* signs = h.world().Find("LevelSigns");
    ASSERT_NE(signs, nullptr);
    // Without components the loop below would pass having checked nothing.
    ASSERT_FALSE(signs->components().empty());
    for (const auto& m : signs->components()) {
      // The marker classes share no common base that is used here, so each known type is tried in
      // turn. A component of another type leaves the list null and fails the test, which means a
      // new marker class must be added to this chain.
      const std::vector<eng::ObjRef>* list = nullptr;
      if (auto* a = dynamic_cast<EasyPArkingAnalytics*>(m.get())) list = &a->levels;
      if (auto* a = dynamic_cast<completeanalyticsfun*>(m.get())) list = &a->levels;
      if (auto* a = dynamic_cast<Crimismodelevelcomp*>(m.get())) list = &a->levels;
      if (auto* a = dynamic_cast<ArcadeCompAnalytics*>(m.get())) list = &a->levels;
      if (auto* a = dynamic_cast<completeanalyticsmulti*>(m.get())) list = &a->levels;
      if (auto* a = dynamic_cast<Levelcompleteanalytics*>(m.get())) list = &a->levels;
      ASSERT_NE(list, nullptr);
      std::string shown;
      for (auto& r : *list) shown += r.get() && r->activeInHierarchy() ? '1' : '0';
      // Level numbers start at 1 and list positions at 0: level 7 expects its only 1 at index 6.
      std::string want(list->size(), '0');
      want[static_cast<size_t>(c.level - 1)] = '1';
      EXPECT_EQ(shown, want);
      // The sign stands in the played level, ahead of the car's start.
      eng::Object* sign = (*list)[static_cast<size_t>(c.level - 1)].get();
      // Level objects have two-digit names, so level 7 is Level07 and level 12 is Level12.
      eng::Object* level = h.world().Find(std::string(c.level < 10 ? "Level0" : "Level") + std::to_string(c.level));
      ASSERT_NE(level, nullptr);
      eng::Object* start = level->FindChild("Start");
      ASSERT_NE(start, nullptr);
      // A sign can be the right entry in the list and still stand in another level, so its
      // distance from this level's start is checked too.
      EXPECT_LT(eng::Length(sign->position() - start->position()), 10.0f);
    }
  }
  progress::LevelNo = 0;
  progress::Multi_levelno = 0;
}

}  // namespace

namespace {

// The opener is replaced by a recording one, so the test sees which pages would open, in order,
// without a browser.
TEST(MenuLinks, StorePagesOpenThroughTheOpenerAndTheBikePageNeedsANetwork) {
  WorldHarness h;
  h.settings.Set("store.pageA", "https://example.com/a");
  h.settings.Set("store.pageC", "https://example.com/c");
  h.reach.Set(false);
  h.Run("scene 1\npress MainMenu.Shop_btn\npress MainMenu.BikeURL");
  // Offline, the bike button must open nothing, not even later when the network returns; the full
  // list compared at the end would show a delayed page first or twice.
  EXPECT_TRUE(h.url.opened.empty());
  h.reach.Set(true);
  // The bike button takes its page from store.pageC, while OPenLInk is given the name of the
  // setting to open.
  h.Run("press MainMenu.BikeURL\npress MainMenu.OPenLInk store.pageA");
  EXPECT_EQ(h.url.opened, (std::vector<std::string>{"https://example.com/c", "https://example.com/a"}));
}

// Scene 0 is the splash, which moves on to the menu by itself within the 2.1 s waited. Quitting is
// tried afterwards to show that the menu works again after the round trip.
TEST(MenuLinks, ReloadAdsGoesBackThroughTheSplashToTheMenu) {
  WorldHarness h;
  h.Run(
      "scene 1\npress MainMenu.Setting_btn\npress MenuManager_1.ReloadAds\nstep\nexpect scene == 0\n"
      "wait 2.1\nexpect scene == 1\npress MainMenu.Quit_btn\npress MainMenu.QuitNo");
  // Answering no must leave the quit request unset, so the later true can only come from QuitYes.
  EXPECT_FALSE(h.quit.requested);
  h.Run("press MainMenu.Quit_btn\npress MainMenu.QuitYes");
  EXPECT_TRUE(h.quit.requested);
}

// The rate card: over the menu after some play, at most once a run, again only
// after more play, never after the player rated; its button opens our own page.
TEST(MenuRatePrompt, ShowsOnceARunAfterSomePlayAndNeverAfterRating) {
  WorldHarness h;
  h.settings.Set("store.self", "https://example.com/self");
  h.Run("scene 1\nexpect active Popup Panel == 0");
  h.prefs.SetInt("EasyComplete", 2);
  h.prefs.SetInt("multiComplete", 1);
  // Two easy and one multiplayer level make a total of 3, which is stored as the point of the last
  // prompt. Loading the menu again in the same run must not bring the card back.
  h.Run(
      "scene 1\nexpect active Popup Panel == 1\nexpect pref RatePromptAt == 3\npress MainMenu.PopupOff\n"
      "expect active Popup Panel == 0\nexpect active Menu Panel == 1\nscene 1\nexpect active Popup Panel == 0");
  // The next run asks again only after ten more levels.
  MainMenu::ratePromptShown = false;
  // Clearing the static flag stands for a new run. The total is now 2 + 1 + 9 = 12, one short of
  // the 3 + 10 needed.
  h.prefs.SetInt("FunComplete", 9);
  h.Run("scene 1\nexpect active Popup Panel == 0");
  // The total reaches 13. The flag was not cleared again, so the refused start before this must
  // not have used up the run's one prompt.
  h.prefs.SetInt("FunComplete", 10);
  h.Run(
      "scene 1\nexpect active Popup Panel == 1\npress MainMenu.RateGame\nexpect active Popup Panel == 0\n"
      "expect pref RatedGame == 1");
  EXPECT_EQ(h.url.opened, (std::vector<std::string>{"https://example.com/self"}));
  MainMenu::ratePromptShown = false;
  // The total is now 33, far past the next threshold, and the flag is clear, so the stored rating
  // is what keeps the card away.
  h.prefs.SetInt("ArcadeComplete", 20);
  h.Run("scene 1\nexpect active Popup Panel == 0");
}

}  // namespace
