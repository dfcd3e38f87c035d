// The ad manager, the ad scene objects and the SDK layer under them, on the
// shipped prefab and settings, with the real local ad network and its thread.
#include "ads/ads_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sstream>
#include <thread>

#include "ads/ad_scene_objects.h"
#include "app/game.h"
#include "platform/ads/local_network.h"
#include "platform/engine/json.h"
#include "support/fixtures.h"

namespace {

using eng::ads::Format;

// Scene 0 is the ad manager's prefab alone, scene 1 an empty scene: the ads
// without the splash and menu that share the real scene 0.
class AdsScenes final : public eng::SceneSource {
 public:
  explicit AdsScenes(eng::SceneFiles& files) : files_(files) {}
  int Count() const override { return 2; }
  int IndexOf(std::string_view) const override { return -1; }
  bool Build(eng::World& w, int index, std::vector<std::shared_ptr<eng::Object>>& out,
             std::vector<std::function<bool(std::string&)>>& bindings, std::string& err) override {
    // Scene 1 succeeds at once with nothing built; index 0 alone reads the prefab.
    return index != 0 || files_.BuildFile(w, "prefabs/ads/ads_manager.json", out, bindings, err);
  }

 private:
  eng::SceneFiles& files_;
};

// Returns void because gtest's ASSERT macros need a void function. Each member's text is stored
// under its own key.
void LoadShippedSettings(eng::MapSettings& s) {
  auto r = eng::json::ParseFile(app::DataDir() + "/settings.json", "data/settings.json");
  ASSERT_TRUE(r.root) << r.error;
  for (auto& [k, v] : r.root->members) s.Set(k, v.text);
}

class AdsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings go in before scene 0 is built, because the manager takes its ad unit names from
    // them.
    LoadShippedSettings(h.settings);
    h.world().SetSceneSource(&scenes);
    h.Run("scene 0");
    ASSERT_NE(AdsManager::instance, nullptr);
  }
  eng::ads::Sdk& sdk() { return *h.world().services().ads; }
  eng::ads::LocalAdNetwork& net() { return sdk().network(); }
  std::optional<eng::ads::ScreenAd> onScreen() { return net().Snapshot().fullScreen; }
  // The ad manager's log lines written since the last call.
  std::vector<std::string> AdLines() {
    std::vector<std::string> out;
    for (auto& l : capture.Take())
      if (l.rfind("Handle", 0) == 0) out.push_back(l);
    return out;
  }

  // The order of these members matters: scenes and capture hold references into h, so h must be
  // built first and destroyed last.
  testing_support::WorldHarness h;
  AdsScenes scenes{h.scenes};
  eng::LogCapture capture{h.log};
};

TEST_F(AdsManagerTest, ShowRequestsInTheFirstThreeSecondsDoNothing) {
  // 2.9 s is just short of the first request at 3 s, so both ad pointers are still null and the
  // show calls must cope with that.
  h.Run("wait 2.9\ncall AdsManager.Show_Interstitial\ncall AdsManager.Show_Rewarded\nstep");
  EXPECT_FALSE(onScreen());
  EXPECT_EQ(AdsManager::instance->interstitial, nullptr);
  EXPECT_EQ(AdsManager::instance->rewardedAd, nullptr);
  // Requested at 3 s and filled half a second later.
  h.Run("wait 0.7\ncall AdsManager.Show_Interstitial");
  ASSERT_TRUE(onScreen());
  EXPECT_EQ(onScreen()->format, Format::Interstitial);
}

TEST_F(AdsManagerTest, ShownInterstitialIsNotShownAgainBeforeItsReload) {
  h.Run("wait 4\ncall AdsManager.Show_Interstitial\nstep");
  // Kept so that later checks can tell by identity whether the manager has put a new ad in its
  // place.
  auto first = AdsManager::instance->interstitial;
  // A rewarded ad logs its load, while an interstitial logs only its opening, so no interstitial
  // load line is expected here.
  EXPECT_EQ(AdLines(),
            std::vector<std::string>({"HandleRewardedAdLoaded event received", "HandleAdOpening event received"}));
  EXPECT_FALSE(first->IsLoaded());

  // The game runs on under it: game time passes and a second request shows nothing.
  double before = h.world().time().time;
  h.Run("wait 1\ncall AdsManager.Show_Interstitial\nstep");
  EXPECT_GT(h.world().time().time, before + 0.9);
  EXPECT_EQ(net().shows(Format::Interstitial), 1);

  // Closing does not make the shown ad usable again: until the reload the manager still holds the
  // spent one, and the request shows nothing.
  h.Run("ads close\nstep\ncall AdsManager.Show_Interstitial\nstep");
  EXPECT_FALSE(onScreen());
  EXPECT_EQ(net().shows(Format::Interstitial), 1);
  EXPECT_EQ(AdsManager::instance->interstitial, first);

  // Covers the 3 s reload wait and the 0.5 s fill, with a little to spare.
  h.Run("wait 3.6\ncall AdsManager.Show_Interstitial\nstep");
  EXPECT_NE(AdsManager::instance->interstitial, first);
  EXPECT_EQ(net().shows(Format::Interstitial), 2);
  EXPECT_EQ(AdLines(), std::vector<std::string>({"HandleAdOpening event received"}));
}

// The reload wait runs on game time, so a slowed game stretches it in real time.
TEST_F(AdsManagerTest, ReloadWaitStretchesWithTheTimeScale) {
  h.Run("wait 4\ncall AdsManager.Show_Interstitial\nstep\nads close\nstep");
  auto shown = AdsManager::instance->interstitial;
  h.world().time().timeScale = 0.01f;  // the level's pause
  // 290 real seconds at a scale of 0.01 are 2.9 game seconds, short of the 3 s wait. The 12 more
  // below make 3.02, and the ad is replaced.
  h.Run("dt 0.25\nwait-real 290");
  EXPECT_EQ(AdsManager::instance->interstitial, shown);
  h.Run("wait-real 12");
  EXPECT_NE(AdsManager::instance->interstitial, shown);
}

TEST_F(AdsManagerTest, FailedLoadLeavesNoAdUntilSceneZeroLoadsAgain) {
  // The failures are ordered before the requests at 3 s, so they hit the manager's first loads.
  h.Run("ads fail interstitial load\nads fail rewarded load\nwait 4");
  AdsManager* first = AdsManager::instance;
  auto failed = first->interstitial;
  EXPECT_NE(h.Run("ads").find("interstitial: failed\nrewarded: failed"), std::string::npos);
  // 30 s is many times the reload wait, so a retry would have shown up as a new object by now.
  h.Run("wait 30\ncall AdsManager.Show_Interstitial\ncall AdsManager.Show_Rewarded\nstep");
  EXPECT_FALSE(onScreen());
  EXPECT_EQ(first->interstitial, failed) << "a failed load is not retried";

  // The menu's ReloadAds: scene 0 again starts a second manager; the first stays.
  h.Run("scene 1\nscene 0\nwait 4");
  // The newest manager takes over the instance pointer, yet the first one outlives the scene
  // change and stays active.
  ASSERT_NE(AdsManager::instance, first);
  EXPECT_TRUE(first->object().activeInHierarchy());
  EXPECT_EQ(h.Run("get AdsManager.instance"), "AdsManager:active\n");
  AdsManager::instance->Show_Rewarded();
  h.Run("step");
  // The ordered failure was used up by the first manager's load; the second manager's ad loads
  // normally.
  ASSERT_TRUE(onScreen());
  EXPECT_EQ(onScreen()->format, Format::Rewarded);
}

TEST_F(AdsManagerTest, RewardedAdWatchedToTheEndChangesNoStoredValue) {
  h.Run("wait 4");
  // Atomic because ad events can be raised on the network's own thread.
  std::atomic<int> rewards{0};
  AdsManager::instance->rewardedAd->OnUserEarnedReward.Subscribe([&](auto&&...) { ++rewards; });
  // Comparing the number of preference writes before and after catches a write to any key, even
  // one that stores the old value again.
  size_t writes = h.prefs.writes.size();
  // The reward is earned by 15.1 real seconds on screen, while the ad is still up and waiting to
  // be closed.
  h.Run("call AdsManager.Show_Rewarded\nwait-real 15.1");
  ASSERT_TRUE(onScreen());
  EXPECT_TRUE(onScreen()->rewardEarned);
  EXPECT_EQ(rewards.load(), 1);
  h.Run("ads close\nstep\nwait 4");
  EXPECT_EQ(h.prefs.writes.size(), writes);
  // The last line is the reload: 4 s after closing is past the wait and the fill.
  EXPECT_EQ(AdLines(),
            std::vector<std::string>({"HandleRewardedAdLoaded event received", "HandleRewardedAdOpening event received",
                                      "HandleRewardedAdLoaded event received"}));
}

TEST_F(AdsManagerTest, RewardedShowFailureIsLoggedAndNotReloaded) {
  // The load itself succeeds; the failure strikes when the ad is asked to show.
  h.Run("ads fail rewarded show\nwait 4\ncall AdsManager.Show_Rewarded\nstep");
  EXPECT_FALSE(onScreen());
  auto failed = AdsManager::instance->rewardedAd;
  h.Run("wait 10\ncall AdsManager.Show_Rewarded\nstep");
  // Ten seconds would be ample for a reload, so the same object and the lack of a second load line
  // show that none was started.
  EXPECT_EQ(AdsManager::instance->rewardedAd, failed);
  EXPECT_EQ(AdLines(), std::vector<std::string>({"HandleRewardedAdLoaded event received",
                                                 "HandleRewardedAdFailedToShow event received with message: "
                                                 "The local ad network was told to fail this show"}));
}

TEST_F(AdsManagerTest, EachBannerSlotKeepsOnlyItsNewestBanner) {
  struct Slot {
    const char* show;
    const char* destroy;
    eng::ads::AdSize size;
    eng::ads::AdPosition position;
  };
  const Slot slots[] = {
      {"ShowBanner", "DestroyBanner", eng::ads::AdSize::Banner, eng::ads::AdPosition::Top},
      {"ShowBanner2", "DestroyBanner2", eng::ads::AdSize::MediumRectangle, eng::ads::AdPosition::BottomRight},
  };
  for (const Slot& s : slots) {
    SCOPED_TRACE(s.show);
    // Counts by size and position because the unit cannot tell the slots apart: in test mode both
    // use the same one. The banner left over from the first slot is therefore not counted for the
    // second.
    auto count = [&] {
      auto b = net().Snapshot().banners;
      return std::count_if(b.begin(), b.end(), [&](auto& x) { return x.size == s.size && x.position == s.position; });
    };
    h.Run(std::string("call AdsManager.") + s.destroy);  // nothing in the slot yet: nothing happens
    // Two shows in a row put up two banners, and the second replaces the first in the slot's
    // pointer.
    h.Run(std::string("call AdsManager.") + s.show + "\ncall AdsManager." + s.show + "\nwait 1");
    EXPECT_EQ(count(), 2);
    // The first destroy removes the newer banner and the second finds nothing to remove, so 2
    // becomes 1.
    h.Run(std::string("call AdsManager.") + s.destroy + "\ncall AdsManager." + s.destroy + "\nstep");
    EXPECT_EQ(count(), 1) << "the older banner stays: the slot names only the newer one";
  }
}

TEST_F(AdsManagerTest, TestModeUsesOneTestUnitForBothBanners) {
  AdsManager* m = AdsManager::instance;
  EXPECT_TRUE(m->isTest);
  EXPECT_EQ(m->Banner_ID, h.settings.Get("ads.test.banner"));
  EXPECT_EQ(m->Medium_Rectangle_ID, m->Banner_ID);
  EXPECT_EQ(m->interstitial_ID, h.settings.Get("ads.test.interstitial"));
  EXPECT_EQ(m->Rewarded_ID, h.settings.Get("ads.test.rewarded"));
  h.Run("call AdsManager.ShowBanner\ncall AdsManager.ShowBanner2\nwait 1");
  auto banners = net().Snapshot().banners;
  ASSERT_EQ(banners.size(), 2u);
  EXPECT_EQ(banners[0].unit, banners[1].unit);
  EXPECT_FALSE(banners[0].unit.empty());

  // Out of test mode a unit set in the scene stays; the others come from the settings.
  auto& o = h.world().CreateObject("Release ads");
  auto& r = h.world().AddComponent<AdsManager>(o);
  // Set before the first step, so the manager finds it filled in when it starts and leaves it
  // alone.
  r.Banner_ID = "scene-unit";
  h.Run("step");
  // A manager added by hand takes over the instance just as one from a loaded scene does.
  EXPECT_EQ(AdsManager::instance, &r);
  EXPECT_EQ(r.Banner_ID, "scene-unit");
  EXPECT_EQ(r.Medium_Rectangle_ID, h.settings.Get("ads.mediumRectangle"));
  EXPECT_EQ(r.interstitial_ID, h.settings.Get("ads.interstitial"));
  EXPECT_NE(r.interstitial_ID, m->interstitial_ID);
}

TEST_F(AdsManagerTest, EventsFromTheNetworkThreadReachHandlersOnTheMainThread) {
  const auto main = std::this_thread::get_id();
  std::mutex m;
  // raisedOn is filled on the network's thread and needs the mutex; handledOn is filled by the log
  // sink, which the test expects to run on the main thread.
  std::vector<std::thread::id> raisedOn, handledOn;
  int sink = h.log.AddSink([&](std::string_view l) {
    if (l.rfind("Handle", 0) == 0) handledOn.push_back(std::this_thread::get_id());
  });
  // Many requests in flight at once, so that the hand-over is exercised.
  for (int i = 0; i < 20; ++i) h.Run("call AdsManager.Call_Load_Rewarded");
  // Just after the request at 3 s and before the fill at 3.5 s: the ad object already exists, but
  // its loaded event is still to come, so the subscription below catches it.
  h.Run("wait 3.01");
  AdsManager::instance->rewardedAd->OnAdLoaded.Subscribe([&](auto&) {
    std::lock_guard l(m);
    raisedOn.push_back(std::this_thread::get_id());
  });
  h.Run("wait 1\ncall AdsManager.Show_Rewarded\nstep\nads close\nstep");
  // One event despite the many loads, because the handler sits on a single ad object.
  ASSERT_EQ(raisedOn.size(), 1u);
  EXPECT_NE(raisedOn[0], main);
  EXPECT_EQ(raisedOn[0], net().threadId());
  EXPECT_GE(handledOn.size(), 2u);
  for (auto id : handledOn) EXPECT_EQ(id, main);
  // The sink captures locals by reference, so it must go before they do.
  h.log.RemoveSink(sink);
}

TEST_F(AdsManagerTest, AdsGameplayInAHiddenPanelShowsOnceWhenFirstShown) {
  h.Run("wait 4");
  auto& panel = h.world().CreateObject("Ad break");
  panel.SetActive(false);
  auto& holder = h.world().CreateObject("Ads", &panel);
  h.world().AddComponent<Ads_Gameplay>(holder);
  // An inactive parent keeps the component from starting, however many frames pass.
  h.Run("step 5");
  EXPECT_FALSE(onScreen());
  panel.SetActive(true);
  h.Run("step");
  ASSERT_TRUE(onScreen());
  // With a fresh ad ready, the missing second show below must come from the component and not from
  // an empty manager.
  h.Run("ads close\nstep\nwait 4");  // a new interstitial is ready again
  panel.SetActive(false);
  panel.SetActive(true);
  h.Run("step 2");
  EXPECT_FALSE(onScreen());
  EXPECT_EQ(net().shows(Format::Interstitial), 1);
}

TEST_F(AdsManagerTest, TwoAppOpenSubscriptionsShowOneAdPerReturnToTheForeground) {
  // Subscribed once the SDK is ready (0.5 s), the ad loads 0.5 s after that.
  h.Run("wait 0.7");
  const size_t away = 1;  // the level's pause off screen hears it too, from the start
  EXPECT_EQ(sdk().AppStateChanged.subscribers(), away + 1);
  // At 0.7 s the ad, due at about 1 s, is not there yet.
  h.Run("app-state background\napp-state foreground\nstep 2");
  EXPECT_FALSE(onScreen()) << "nothing has loaded yet";
  // The first manager survives the scene change with its subscription, so the second manager's
  // adds to it.
  h.Run("scene 1\nscene 0\nwait 2");
  EXPECT_EQ(sdk().AppStateChanged.subscribers(), away + 2);
  // Both subscribers hear each return, but the total rises by one: 1 after the first return, 2
  // after the second.
  for (int ret = 1; ret <= 2; ++ret) {
    SCOPED_TRACE(ret);
    h.Run("app-state background\nstep\napp-state foreground\nstep 2");
    ASSERT_TRUE(onScreen());
    EXPECT_EQ(onScreen()->format, Format::AppOpen);
    EXPECT_EQ(net().shows(Format::AppOpen), ret);
    h.Run("ads close\nstep\nwait 1");  // the next app-open ad loads
  }
}

TEST_F(AdsManagerTest, ConsoleRefusesWhatItCannotDo) {
  const char* bad[] = {"ads fail bonus load", "ads fail interstitial click", "ads fail banner show", "ads open",
                       "app-state asleep"};
  for (const char* line : bad) {
    std::string out, err;
    // A refused line must both report failure and say why.
    EXPECT_FALSE(h.TryRun(line, out, err)) << line;
    EXPECT_FALSE(err.empty()) << line;
  }
  std::string out, err;
  EXPECT_TRUE(h.TryRun("ads close", out, err)) << "nothing on screen: nothing happens";
  // No game time has passed, so nothing has been requested yet, and the refused lines have left no
  // trace.
  EXPECT_EQ(h.Run("ads"), "interstitial: none\nrewarded: none\napp-open: none\nbanners: none\non screen: none\n");
}

// The real binary on the real first scene: the ad lines come in order.
TEST(AdsScript, HeadlessScriptSeesTheAdLogLinesInOrder) {
  testing_support::TempDir save;
  // The show failure is ordered while the first rewarded ad is already on screen, so it strikes
  // the next one, reloaded during the 4 s wait after closing.
  auto r = testing_support::RunScript(
      "wait 4\n"
      "call AdsManager.Show_Interstitial\n"
      "step 2\n"
      "expect ads contains on screen: interstitial, close button in\n"
      "ads close\n"
      "step 2\n"
      "call AdsManager.Show_Rewarded\n"
      "step 2\n"
      "ads fail rewarded show\n"
      "ads close\n"
      "step\n"
      "wait 4\n"
      "call AdsManager.Show_Rewarded\n"
      "step 2\n"
      "log\n",
      save.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("Handle", 0) == 0) lines.push_back(l);
  // The first load line comes from the wait at the start and the second from the reload.
  EXPECT_EQ(lines, std::vector<std::string>({
                       "HandleRewardedAdLoaded event received",
                       "HandleAdOpening event received",
                       "HandleRewardedAdOpening event received",
                       "HandleRewardedAdLoaded event received",
                       "HandleRewardedAdFailedToShow event received with message: "
                       "The local ad network was told to fail this show",
                   }));
}

}  // namespace

// The ad-break pop-up of a level carries an Ads_Gameplay: the fifth park shows
// the interstitial the manager of the first scene has ready.
TEST(AdsScript, FifthParkShowsTheInterstitialWithTheAdBreak) {
  testing_support::TempDir save;
  // A stored count of 4 makes the park in this script the fifth. The 4.5 s wait lets the first
  // scene's manager fill its interstitial, which must then survive the change to scene 5, the
  // arcade mode's scene.
  auto r = testing_support::RunScript(
      "pref CarSelect 1\npref adscount 4\nwait 4.5\n"
      "set MainMenu.LevelNo 1\nscene 5\n"
      "expect ads contains on screen: none\n"
      "contact enter Finish\nstep 2\n"
      "expect get ArcadeMode.popup.active == true\n"
      "expect ads contains on screen: interstitial\n",
      save.path());
  EXPECT_EQ(r.status, 0) << r.err;
}
