/*
 * Calls each store-link button's op through the harness's text commands and compares the pages the
 * opener recorded with the loaded settings. SetUp copies every member of data/settings.json into
 * the harness first, so the expected pages come from the same file and an edited page needs no
 * change here. A scene must be running before the op of its button is called.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/game.h"
#include "platform/engine/json.h"
#include "support/fixtures.h"

namespace {

// Every store-link button of the game, in the scene that carries it, with the
// shipped settings and the recording opener.
class StoreLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = eng::json::ParseFile(app::DataDir() + "/settings.json", "data/settings.json");
    ASSERT_TRUE(r.root) << r.error;
    for (auto& [k, v] : r.root->members) h.settings.Set(k, v.text);
  }
  testing_support::WorldHarness h;
};

TEST_F(StoreLinks, EachButtonOpensItsPage) {
  struct Link {
    int scene;
    const char* op;
    const char* page;
  } links[] = {
      {7, "Staticadswork.Ad1", "store.pageA"},
      {7, "Staticadswork.Ad2", "store.pageB"},
      {7, "Staticadswork.Ad3", "store.pageC"},
      {7, "Staticadswork.Ad4", "store.pageD"},
      {2, "EasyParking.Gamelinksniper", "store.pageA"},
      {3, "FunParking.Gamelinksniper", "store.pageB"},
      {4, "CrismisMode.Ad1", "store.pageA"},
      {5, "ArcadeMode.Gamelinksniper", "store.pageB"},
      {6, "MultiplayerMode_Parking.Gamelinksniper", "store.pageA"},
      {1, "MainMenu.BikeURL", "store.pageC"},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(l.op);
    h.Run("scene " + std::to_string(l.scene));
    // Drops whatever earlier rows recorded. The whole list is compared, so opening the page twice
    // fails as well.
    h.url.opened.clear();
    h.Run(std::string("call ") + l.op);
    EXPECT_EQ(h.url.opened, std::vector<std::string>{h.settings.Get(l.page)});
  }
}

TEST_F(StoreLinks, BikeUrlNeedsANetwork) {
  h.Run("scene 1");
  h.reach.Set(false);
  h.Run("call MainMenu.BikeURL");
  EXPECT_TRUE(h.url.opened.empty());
  // The same call now works, which shows the network alone held it back.
  h.reach.Set(true);
  h.Run("call MainMenu.BikeURL");
  EXPECT_EQ(h.url.opened, std::vector<std::string>{h.settings.Get("store.pageC")});
}

}  // namespace
