// The level grid's second page, on the real menu scene: the Crismis levels
// past the first page's twenty, opened by the mode's counter and showing the
// best ratings and times of the parks made on them.
#include <gtest/gtest.h>

#include <string>

#include "level/level_clock.h"
#include "menu/level_tiles.h"
#include "platform/engine/components.h"
#include "progress/modes.h"
#include "support/fixtures.h"

#if PARKING_HAS_FRONT
#include "platform/front/input/input.h"
#include "platform/front/ui/layout.h"
#endif

namespace {

using testing_support::WorldHarness;

// The grid of `mode`, turned to its second page by its page control (`how`
// "press"), or by calling the control's action where the control is hidden.
eng::Object* SecondPage(WorldHarness& h, int mode, const char* how = "press") {
  h.Run("scene 1\npress MainMenu.Drive_btn\npress MainMenu.parkingModebtn\npress MainMenu.SelectMode " +
        std::to_string(mode) + "\nstep\n" + how + " LevelPages.Open\nstep 2");
  return h.world().FindAny("Level Page 2");
}

eng::Object* Tile(eng::Object* page, int level) { return page->FindChild("Level " + std::to_string(level)); }

TEST(LevelPages, OnlyCrismisHasASecondPage) {
  for (int mode : {1, 2, 3, 4}) {
    SCOPED_TRACE(mode);
    WorldHarness h;
    eng::Object* page = SecondPage(h, mode, mode == 3 ? "press" : "call");
    ASSERT_NE(page, nullptr);
    eng::Object* next = h.world().FindAny("Next Page");
    EXPECT_EQ(next->activeInHierarchy(), mode == 3);
    EXPECT_EQ(page->activeInHierarchy(), mode == 3) << "the page control opened a page the mode does not have";
    if (mode != 3) continue;
    EXPECT_EQ(page->FindChild("Title")->Get<eng::Text>()->text, "CRISMIS");
    // Its way back closes it and leaves the first page up; the grid opens on the first page again.
    h.Run("press LevelPages.Close\nstep");
    EXPECT_FALSE(page->activeInHierarchy());
    EXPECT_TRUE(h.world().FindAny("Level Panel")->activeInHierarchy());
    h.Run("press LevelPages.Open\nstep\npress MainMenu.LvlBackbtn\npress MainMenu.SelectMode 3\nstep");
    EXPECT_FALSE(page->activeInHierarchy());
  }
}

TEST(LevelPages, EachButtonOpensOnceTheLevelBeforeItIsDone) {
  const struct {
    int done;
    int lastOpen;  // 20: none of the page's
  } cases[] = {{0, 20}, {19, 20}, {20, 21}, {24, 25}, {29, 30}, {30, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE("CrismisComplete " + std::to_string(c.done));
    WorldHarness h;
    h.prefs.SetInt("CrismisComplete", c.done);
    eng::Object* page = SecondPage(h, 3);
    ASSERT_TRUE(page && page->activeInHierarchy());
    for (int level = 21; level <= 30; ++level) {
      eng::Object* tile = Tile(page, level);
      ASSERT_NE(tile, nullptr) << level;
      const bool open = level <= c.lastOpen;
      EXPECT_EQ(tile->Get<eng::Button>()->pressable, open) << level;
      EXPECT_EQ(tile->FindChild("Lock")->activeSelf(), !open) << level;
      EXPECT_EQ(tile->FindChild("Unplayed")->activeSelf(), open && level > c.done) << level;
    }
    // A press plays its own level; a locked tile does nothing.
    progress::LevelNo = 0;
    Tile(page, 30)->Get<eng::Button>()->Press();
    EXPECT_EQ(progress::LevelNo, c.lastOpen == 30 ? 30 : 0);
    if (c.lastOpen > 20) {
      Tile(page, c.lastOpen)->Get<eng::Button>()->Press();
      EXPECT_EQ(progress::LevelNo, c.lastOpen);
      EXPECT_TRUE(h.world().FindAny("Parking Loading")->activeInHierarchy());
    }
    progress::LevelNo = 0;
  }
}

#if PARKING_HAS_FRONT
// A finger's stroke turns the grid's pages, as on a phone: left across the
// tiles to the second page, right back to the first, and the tile it started
// on is not played; a short stroke is still a tap. Modes of 20 levels do not turn.
TEST(LevelPages, AStrokeAcrossTheTilesTurnsThePage) {
  const int W = 1280, H = 720;
  struct Case {
    const char* what;
    int mode;
    int from;   // the tile the finger goes down on
    float dx;   // how far it goes across, screen pixels
    bool page;  // the second page shows after
    int plays;  // the level a tap played (0 none)
  };
  const Case cases[] = {
      {"left on the first page", 3, 1, -400, true, 0},       {"right on the second page", 3, 25, 400, false, 0},
      {"right on the first page", 3, 1, 400, false, 0},      {"a short stroke", 3, 1, -30, false, 1},
      {"left in a mode of 20 levels", 1, 1, -400, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorldHarness h;
    h.prefs.SetInt("CrismisComplete", 30);
    eng::Object* page = SecondPage(h, c.mode, "call");
    ASSERT_NE(page, nullptr);
    if (eng::Object* rate = h.world().FindAny("Popup Panel")) rate->SetActive(false);  // the menu's rate card
    if (c.from <= 20) h.Run("call LevelPages.Close\nstep");
    eng::Object* tile = Tile(c.from <= 20 ? h.world().FindAny("Level Panel") : page, c.from);
    ASSERT_TRUE(tile && tile->activeInHierarchy());
    const front::PixelRect r = front::WidgetRect(*tile, W, H);
    progress::LevelNo = 0;
    front::Input in;
    eng::World& w = h.world();
    in.FingerDown(w, front::CollectWidgets(w, W, H), 1, r.cx(), r.cy());
    for (int i = 1; i <= 4; ++i) in.FingerMove(w, front::CollectWidgets(w, W, H), 1, r.cx() + c.dx * i / 4, r.cy() + 4);
    in.FingerUp(w, front::CollectWidgets(w, W, H), 1, r.cx() + c.dx, r.cy() + 4);
    h.Run("step");
    EXPECT_EQ(page->activeInHierarchy(), c.page);
    EXPECT_EQ(progress::LevelNo, c.plays);
    progress::LevelNo = 0;
  }
}
#endif

// Parked for real by the autopilot, then back on the grid.
TEST(LevelPages, ACrismis25ParkShowsItsStarsAndTimeOnItsTile) {
  WorldHarness h;
  h.prefs.SetInt("CrismisComplete", 24);
  h.Run("pref CarSelect 1\nset MainMenu.LevelNo 25\nscene 4\nstep\nwait 5.1\nbot 40\nwait 1");
  const int32_t stars = h.prefs.GetInt("CrismisStars25"), ms = h.prefs.GetInt("CrismisTime25");
  ASSERT_GE(stars, 1);
  ASSERT_GT(ms, 0);
  EXPECT_EQ(h.prefs.GetInt("CrismisComplete"), 25);
  eng::Object* page = SecondPage(h, 3);
  ASSERT_TRUE(page && page->activeInHierarchy());
  eng::Object* tile = Tile(page, 25);
  EXPECT_TRUE(tile->FindChild("Stars")->activeSelf());
  EXPECT_FALSE(tile->FindChild("Unplayed")->activeSelf());
  std::string shown;
  for (int k = 1; k <= 3; ++k)
    shown += tile->FindChild("Stars")->FindChild("Star " + std::to_string(k))->Get<eng::Image>()->picture == "star_full"
                 ? '*'
                 : '.';
  EXPECT_EQ(shown, std::string(static_cast<size_t>(stars), '*') + std::string(3 - static_cast<size_t>(stars), '.'));
  EXPECT_EQ(tile->FindChild("Best")->Get<eng::Text>()->text, level::FormatTime(ms / 1000.0));
  EXPECT_EQ(tile->FindChild("Picture")->Get<eng::Image>()->picture, "pictures/levels/crismis_25.png");
  // The park opened the next one, which now wears the NEW tag.
  EXPECT_TRUE(Tile(page, 26)->FindChild("Unplayed")->activeSelf());
  EXPECT_TRUE(Tile(page, 26)->Get<eng::Button>()->pressable);
}

}  // namespace
