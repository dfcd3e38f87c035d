#include <gtest/gtest.h>

#include <string>

#include "app/game.h"
#include "extras/prefab_scene.h"
#include "platform/engine/json.h"
#include "platform/net/desktop.h"

namespace {

// The quiz intro carries the in-house banners, the store links and a promotion icon.
class PromotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = eng::json::ParseFile(app::DataDir() + "/settings.json", "data/settings.json");
    ASSERT_TRUE(r.root) << r.error;
    for (auto& [k, v] : r.root->members) p.h.settings.Set(k, v.text);
  }
  testing_support::PrefabHarness p{"prefabs/quiz/quiz.json", 7};
  std::string Run(const std::string& lines) { return p.h.Run(lines); }
  // Which banner shows: 1, 2 or 3 (0 when none or several).
  int Banner() {
    int shown = 0, n = 0;
    for (int i = 1; i <= 3; ++i)
      if (Run("active StaticAd" + std::to_string(i)) == "1\n") shown = i, ++n;
    return n == 1 ? shown : 0;
  }
};

TEST_F(PromotionTest, EveryStoreLinkOpensItsConfiguredPage) {
  // Each banner is tapped while it is the one on screen; the round button is always there.
  struct Link {
    const char* button;
    const char* key;
    const char* waitBefore;
  } links[] = {{"StaticAd3", "store.pageC", "step"},
               {"StaticAd2", "store.pageB", "wait 3.05"},
               {"StaticAd1", "store.pageA", "wait 3"},
               {"MoreGames", "store.pageD", "step"}};
  for (auto& l : links) {
    Run(l.waitBefore);
    std::string page = p.h.settings.Get(l.key);
    ASSERT_FALSE(page.empty()) << l.key;
    p.h.url.opened.clear();
    Run(std::string("press ") + l.button);
    EXPECT_EQ(p.h.url.opened, std::vector<std::string>{page}) << l.button;
  }
  // A hidden banner cannot be tapped.
  std::string out, err;
  EXPECT_FALSE(p.h.TryRun("press StaticAd3", out, err));

  // Every address we ship passes the desktop opener's check.
  for (const char* key : {"store.pageA", "store.pageB", "store.pageC", "store.pageD"}) {
    std::string why;
    EXPECT_TRUE(eng::IsOpenableUrl(p.h.settings.Get(key), why)) << key << ": " << why;
  }
}

TEST_F(PromotionTest, BannersRotateInGameTimeAndStretchWhenPaused) {
  Run("dt 0.1");
  EXPECT_EQ(Banner(), 3);
  Run("wait 2.9");
  EXPECT_EQ(Banner(), 3);
  Run("wait 0.2");
  EXPECT_EQ(Banner(), 2);
  Run("wait 3");
  EXPECT_EQ(Banner(), 1);
  Run("wait 3");
  EXPECT_EQ(Banner(), 3);

  // Paused: 3 s of game time take 300 s of real time, while the icon keeps its 2 s pace.
  p.h.world().time().timeScale = 0.01f;
  Run("set IconPromotions.temp 0\nwait-real 0.05");
  int before = std::stoi(Run("get IconPromotions.temp"));
  Run("wait-real 20");
  int after = std::stoi(Run("get IconPromotions.temp"));
  // A change every 2 s and one frame.
  EXPECT_GE(after - before, 9);
  EXPECT_LE(after - before, 10);
  Run("wait-real 230");
  EXPECT_EQ(Banner(), 3);
  Run("wait-real 60");
  EXPECT_EQ(Banner(), 2);
}

TEST_F(PromotionTest, PromotionIconWrapsAfterTheLastOfItsPictures) {
  Run("set IconPromotions.temp 44\ndt 0.1\nwait-real 2.05");
  EXPECT_EQ(Run("get IconPromotions.temp"), "45\n");
  EXPECT_EQ(Run("get IconPromotions.icon_sprite.picture"), "promo/icon46\n");
  Run("wait-real 2");
  EXPECT_EQ(Run("get IconPromotions.temp"), "0\n");
  EXPECT_EQ(Run("get IconPromotions.icon_sprite.picture"), "promo/icon01\n");
}

}  // namespace
