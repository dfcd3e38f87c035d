// Banners in the shipped game: the top banner with the menu, the medium
// rectangle with a level's pause panel and the top banner with its complete
// panel, each gone when its screen closes, and never over a button at any
// screen shape a phone has.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/ads/sdk.h"
#include "platform/front/ui/ad_overlay.h"
#include "platform/front/ui/layout.h"
#include "support/fixtures.h"

namespace {

struct Shape {
  int w, h;
};
constexpr Shape kShapes[] = {{800, 600}, {1024, 768}, {1280, 720}, {1560, 720}, {1600, 720}};

class Banners : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(app::LoadSettings(app::DataDir(), h.settings, err)) << err;
  }
  eng::ads::Screen Screen() { return h.world().services().ads->network().Snapshot(); }
  int Count(eng::ads::AdSize size) {
    int n = 0;
    for (auto& b : Screen().banners) n += b.size == size;
    return n;
  }
  // Waits (in real time: the network fills on its own thread) for the banners to settle.
  void Settle() { h.Run("wait-real 0.8\nstep 2"); }
  // Every visible, pressable button clear of every banner on screen, at each shape.
  void ExpectNoButtonUnderABanner(const char* screen) {
    for (const Shape& s : kShapes) {
      SCOPED_TRACE(std::string(screen) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
      auto banners = front::LayOutAds(Screen(), s.w, s.h).banners;
      ASSERT_FALSE(banners.empty());
      for (const front::Widget& wd : front::CollectWidgets(h.world(), s.w, s.h)) {
        auto* b = wd.object->Get<eng::Button>();
        if (!b || !b->enabled() || !b->pressable) continue;
        for (const front::PixelRect& r : banners) {
          bool apart = wd.rect.x + wd.rect.w <= r.x || r.x + r.w <= wd.rect.x || wd.rect.y + wd.rect.h <= r.y ||
                       r.y + r.h <= wd.rect.y;
          EXPECT_TRUE(apart) << wd.object->name() << " at " << wd.rect.x << "," << wd.rect.y << " " << wd.rect.w << "x"
                             << wd.rect.h << " under a banner at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        }
      }
    }
  }
  testing_support::WorldHarness h;
};

TEST_F(Banners, TheMenuShowsTheTopBannerAndTakesItAwayWhenItCloses) {
  h.Run("scene 0\nwait 4\nexpect scene == 1");
  Settle();
  EXPECT_EQ(Count(eng::ads::AdSize::Banner), 1);
  ExpectNoButtonUnderABanner("menu");
  h.Run("press MainMenu.Drive_btn");
  Settle();
  EXPECT_EQ(Count(eng::ads::AdSize::Banner), 0);
  h.Run("press MainMenu.Seriesbackbtn");
  Settle();
  EXPECT_EQ(Count(eng::ads::AdSize::Banner), 1);
}

TEST_F(Banners, PauseShowsTheMediumRectangleAndTheCompletePanelTheTopBanner) {
  h.Run("scene 0\nwait 4\nset MainMenu.LevelNo 2\nscene 2\nwait 6");
  Settle();
  EXPECT_TRUE(Screen().banners.empty());
  h.Run("press EasyParking.Pause");
  Settle();
  EXPECT_EQ(Count(eng::ads::AdSize::MediumRectangle), 1);
  ExpectNoButtonUnderABanner("pause");
  h.Run("press EasyParking.Resume");
  Settle();
  EXPECT_TRUE(Screen().banners.empty());
  h.Run("contact enter Finish\nwait 5");
  Settle();
  EXPECT_EQ(Count(eng::ads::AdSize::Banner), 1);
  ExpectNoButtonUnderABanner("complete");
  // Leaving the level takes its banner with it.
  h.Run("press EasyParking.Next\nwait 1");
  Settle();
  EXPECT_TRUE(Screen().banners.empty());
}

}  // namespace
#endif
