/*
 * Keeps an interstitial and a rewarded ad on request and puts up two independent banners. Start
 * picks the unit ids, then LoadInter and LoadRewarded each wait and create a new ad, whose SDK
 * events come back to the Handle methods on the main thread. A close event starts the next wait,
 * which makes the cycle; a failed load ends it until a Call_Load method is used. The Show methods
 * for these two ads only use what the cycle has already loaded.
 */
#include "ads/ads_manager.h"

AdsManager* AdsManager::instance = nullptr;

namespace {
constexpr double kReloadWait = 3;  // seconds of game time before each request
}

void AdsManager::Start() {
  instance = this;
  const eng::Settings* settings = world().services().settings;
  auto unit = [&](const char* key) { return settings ? settings->Get(key) : std::string(); };
  // Test mode overwrites ids set in the scene. Otherwise the scene wins: with Banner_ID "abc"
  // there, ads.banner is not read, while an empty Rewarded_ID takes ads.rewarded.
  if (isTest) {
    // The network's published test units; one test unit serves both banner slots.
    Banner_ID = unit("ads.test.banner");
    Medium_Rectangle_ID = unit("ads.test.banner");
    interstitial_ID = unit("ads.test.interstitial");
    Rewarded_ID = unit("ads.test.rewarded");
  } else {
    if (Banner_ID.empty()) Banner_ID = unit("ads.banner");
    if (Medium_Rectangle_ID.empty()) Medium_Rectangle_ID = unit("ads.mediumRectangle");
    if (interstitial_ID.empty()) interstitial_ID = unit("ads.interstitial");
    if (Rewarded_ID.empty()) Rewarded_ID = unit("ads.rewarded");
  }
  // The answer is ignored: the first requests are timed by kReloadWait alone and don't wait for
  // the SDK to report ready.
  if (auto* s = sdk()) s->Initialize([](const eng::ads::InitializationStatus&) {});
  StartSequence(LoadInter(), "LoadInter");
  StartSequence(LoadRewarded(), "LoadRewarded");
  // Loading another scene must not take the object away, or its waits and loaded ads would go with
  // it.
  world().DontDestroyOnLoad(object());
}

// A newer manager may have replaced this one as `instance`; destroying the older one then leaves
// the pointer alone.
void AdsManager::OnDestroy() {
  // Callers test `instance` before use; it must never name a manager that is gone.
  if (instance == this) instance = nullptr;
}

// ---- offered to other objects -------------------------------------------------------

void AdsManager::Show_Interstitial() {
  // A call with no loaded ad is dropped, not remembered: an ad that loads a second later stays
  // hidden until the next call.
  if (interstitial && interstitial->IsLoaded()) interstitial->Show();
}

void AdsManager::Show_Rewarded() {
  if (rewardedAd && rewardedAd->IsLoaded()) rewardedAd->Show();
}

void AdsManager::Call_Load_Interstitial() { StartSequence(LoadInter(), "LoadInter"); }
void AdsManager::Call_Load_Rewarded() { StartSequence(LoadRewarded(), "LoadRewarded"); }

void AdsManager::ShowBanner() { RequestBanner(); }
void AdsManager::ShowBanner2() { RequestBanner2(); }

void AdsManager::DestroyBanner() {
  if (bannerView) bannerView->Destroy();
}

void AdsManager::DestroyBanner2() {
  if (bannerView2) bannerView2->Destroy();
}

// ---- requests -------------------------------------------------------------------------

void AdsManager::RequestBanner() {
  auto* s = sdk();
  if (!s) return;
  // The banner it replaces stays where it is: only DestroyBanner takes one away.
  bannerView = s->CreateBannerView(Banner_ID, eng::ads::AdSize::Banner, eng::ads::AdPosition::Top);
  bannerView->LoadAd(eng::ads::AdRequest{});
}

// A view of its own lets this banner be up together with the first, and each be destroyed alone.
void AdsManager::RequestBanner2() {
  auto* s = sdk();
  if (!s) return;
  bannerView2 = s->CreateBannerView(Medium_Rectangle_ID, eng::ads::AdSize::MediumRectangle,
                                    eng::ads::AdPosition::BottomRight);
  bannerView2->LoadAd(eng::ads::AdRequest{});
}

void AdsManager::RequestInterstitial() {
  auto* s = sdk();
  if (!s) return;
  interstitial = s->CreateInterstitialAd(interstitial_ID);
  // Subscribe before LoadAd: the SDK raises events on its own thread, and a load that finished
  // first would go unheard. Each request makes a new ad object, so the handlers must be attached
  // again every time.
  interstitial->OnAdLoaded.Subscribe(OnMain(&AdsManager::HandleOnAdLoaded));
  interstitial->OnAdFailedToLoad.Subscribe(OnMain(&AdsManager::HandleOnAdFailedToLoad));
  interstitial->OnAdOpening.Subscribe(OnMain(&AdsManager::HandleOnAdOpening));
  interstitial->OnAdClosed.Subscribe(OnMain(&AdsManager::HandleOnAdClosed));
  interstitial->LoadAd(eng::ads::AdRequest{});
}

void AdsManager::Request_Rewarded() {
  auto* s = sdk();
  if (!s) return;
  rewardedAd = s->CreateRewardedAd(Rewarded_ID);
  rewardedAd->OnAdLoaded.Subscribe(OnMain(&AdsManager::HandleRewardedAdLoaded));
  rewardedAd->OnAdFailedToLoad.Subscribe(OnMain(&AdsManager::HandleRewardedAdFailedToLoad));
  rewardedAd->OnAdOpening.Subscribe(OnMain(&AdsManager::HandleRewardedAdOpening));
  rewardedAd->OnAdFailedToShow.Subscribe(OnMain(&AdsManager::HandleRewardedAdFailedToShow));
  rewardedAd->OnUserEarnedReward.Subscribe(OnMain(&AdsManager::HandleUserEarnedReward));
  rewardedAd->OnAdClosed.Subscribe(OnMain(&AdsManager::HandleRewardedAdClosed));
  rewardedAd->LoadAd(eng::ads::AdRequest{});
}

eng::Task AdsManager::LoadInter() {
  // The wait comes before the first request too: a manager started at 0 s asks at 3 s, and an ad
  // closed at 40 s is followed by a request at 43 s.
  co_await eng::WaitSeconds(kReloadWait);
  RequestInterstitial();
}

eng::Task AdsManager::LoadRewarded() {
  co_await eng::WaitSeconds(kReloadWait);
  Request_Rewarded();
}

// ---- handlers (main thread) -------------------------------------------------------------

void AdsManager::HandleOnAdLoaded(Ad) { OnInterstitialLoaded.Raise(); }

void AdsManager::HandleOnAdFailedToLoad(Ad, eng::ads::AdError) {}  // not retried

void AdsManager::HandleOnAdOpening(Ad) { log().Write("HandleAdOpening event received"); }

void AdsManager::HandleOnAdClosed(Ad) {
  // Listeners run before the next wait starts, while `interstitial` still holds the ad that
  // closed.
  OnInterstitialClosed.Raise();
  StartSequence(LoadInter(), "LoadInter");
}

void AdsManager::HandleRewardedAdLoaded(Ad) {
  log().Write("HandleRewardedAdLoaded event received");
  // The rewarded side's only hook, raised as the interstitial's is: when its ad has loaded.
  OnRewardedVideoLoaded.Raise();
}

void AdsManager::HandleRewardedAdFailedToLoad(Ad, eng::ads::AdError) {}  // not retried

void AdsManager::HandleRewardedAdOpening(Ad) { log().Write("HandleRewardedAdOpening event received"); }

// Only logs. Of the rewarded handlers, HandleRewardedAdClosed alone starts another load.
void AdsManager::HandleRewardedAdFailedToShow(Ad, eng::ads::AdError error) {
  log().Write("HandleRewardedAdFailedToShow event received with message: " + error.message);
}

void AdsManager::HandleUserEarnedReward(Ad, eng::ads::Reward) {}  // the game grants nothing

void AdsManager::HandleRewardedAdClosed(Ad) { StartSequence(LoadRewarded(), "LoadRewarded"); }

// Scene files and the console use these strings, so changing one breaks the scenes that name it,
// even if the C++ member keeps its name.
void AdsManager::Describe(eng::TypeBuilder<AdsManager>& t) {
  t.Field("isTest", &AdsManager::isTest)
      .Field("Banner_ID", &AdsManager::Banner_ID)
      .Field("Medium_Rectangle_ID", &AdsManager::Medium_Rectangle_ID)
      .Field("interstitial_ID", &AdsManager::interstitial_ID)
      .Field("Rewarded_ID", &AdsManager::Rewarded_ID)
      .Field("OnInterstitialLoaded", &AdsManager::OnInterstitialLoaded)
      .Field("OnInterstitialClosed", &AdsManager::OnInterstitialClosed)
      .Field("OnRewardedVideoLoaded", &AdsManager::OnRewardedVideoLoaded)
      .Static("instance", &AdsManager::instance)
      .Op("Show_Interstitial", &AdsManager::Show_Interstitial)
      .Op("Show_Rewarded", &AdsManager::Show_Rewarded)
      .Op("Call_Load_Interstitial", &AdsManager::Call_Load_Interstitial)
      .Op("Call_Load_Rewarded", &AdsManager::Call_Load_Rewarded)
      .Op("ShowBanner", &AdsManager::ShowBanner)
      .Op("DestroyBanner", &AdsManager::DestroyBanner)
      .Op("ShowBanner2", &AdsManager::ShowBanner2)
      .Op("DestroyBanner2", &AdsManager::DestroyBanner2)
      .Sequence("LoadInter", &AdsManager::LoadInter)
      .Sequence("LoadRewarded", &AdsManager::LoadRewarded);
}
