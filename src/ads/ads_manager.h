#pragma once
// The long-lived ad manager of the first scene. Everything reaches it through
// the process-wide `instance`, which may be empty (test for it).
//
// It shows an ad only when one has loaded; after an ad closes the next one of
// that kind is requested 3 s of game time later. A failed load is not retried:
// that kind stays without an ad until scene 0 starts a new manager. Rewards
// grant nothing. Loading scene 0 again starts a second manager that becomes
// `instance`; the first stays alive with its own ads, unreached.
//
// The SDK raises its events on its own thread. Every handler here is
// subscribed through OnMain, which queues the call for the main thread (the
// SDK layer runs that queue once a frame, before the updates), so handlers may
// start sequences, raise hooks and write the log. A queued call whose manager
// has gone is dropped.
//
// While a full-screen ad is on screen the game runs on underneath, as it does
// on a phone that keeps the app alive behind an ad view: game time, timed
// waits and loading bars go on, so a loading screen finishes behind its
// interstitial and the level is waiting when the ad closes. The window sends
// every tap to the ad while it is up; headless scripts close it with
// `ads close` (or leave it, which changes nothing in the game).
#include <memory>
#include <string>
#include <type_traits>

#include "platform/ads/sdk.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

class AdsManager : public eng::Behaviour {
 public:
  // Set in the scene.
  bool isTest = false;
  // Left empty in the scene, each takes its release unit from the settings.
  std::string Banner_ID;
  std::string Medium_Rectangle_ID;
  std::string interstitial_ID;
  std::string Rewarded_ID;
  eng::Hook OnInterstitialLoaded;
  eng::Hook OnInterstitialClosed;
  eng::Hook OnRewardedVideoLoaded;

  // Filled by the manager.
  eng::ads::BannerView::Ptr bannerView;
  eng::ads::BannerView::Ptr bannerView2;
  std::shared_ptr<eng::ads::InterstitialAd> interstitial;
  std::shared_ptr<eng::ads::RewardedAd> rewardedAd;

  static AdsManager* instance;

  void Start() override;
  void OnDestroy() override;

  void Show_Interstitial();
  void Show_Rewarded();
  void Call_Load_Interstitial();
  void Call_Load_Rewarded();
  void ShowBanner();
  void DestroyBanner();
  void ShowBanner2();
  void DestroyBanner2();

  eng::Task LoadInter();
  eng::Task LoadRewarded();

  static void Describe(eng::TypeBuilder<AdsManager>& t);

 private:
  using Ad = eng::ads::FullScreenAd::Ptr;

  void RequestBanner();
  void RequestBanner2();
  void RequestInterstitial();
  void Request_Rewarded();

  void HandleOnAdLoaded(Ad sender);
  void HandleOnAdFailedToLoad(Ad sender, eng::ads::AdError error);
  void HandleOnAdOpening(Ad sender);
  void HandleOnAdClosed(Ad sender);
  void HandleRewardedAdLoaded(Ad sender);
  void HandleRewardedAdFailedToLoad(Ad sender, eng::ads::AdError error);
  void HandleRewardedAdOpening(Ad sender);
  void HandleRewardedAdFailedToShow(Ad sender, eng::ads::AdError error);
  void HandleUserEarnedReward(Ad sender, eng::ads::Reward reward);
  void HandleRewardedAdClosed(Ad sender);

  eng::ads::Sdk* sdk() const { return world().services().ads; }

  // A subscriber for an SDK event that runs `handler` on the main thread.
  template <class... A>
  auto OnMain(void (AdsManager::*handler)(A...)) {
    eng::Ref<AdsManager> self(this);
    eng::ads::Sdk* s = sdk();
    return [self, s, handler](const std::decay_t<A>&... args) {
      s->ExecuteInUpdate([self, handler, args...] {
        if (AdsManager* m = self.get()) (m->*handler)(args...);
      });
    };
  }
};

// `get AdsManager.instance` prints the manager's object, or none.
namespace eng {
template <>
struct FieldTraits<AdsManager*> {
  static constexpr bool kIsRef = true;
  static std::string Print(AdsManager* const& m) { return FormatRef(Target(m), m != nullptr); }
  static bool Load(AdsManager*&, const json::Node&, RefResolver&, std::string& e) {
    e = "the manager sets it when it starts";
    return false;
  }
  static bool Parse(AdsManager*&, std::string_view, RefResolver&, std::string& e) {
    e = "the manager sets it when it starts";
    return false;
  }
  static Object* Target(AdsManager* const& m) { return m ? &m->object() : nullptr; }
};
}  // namespace eng
