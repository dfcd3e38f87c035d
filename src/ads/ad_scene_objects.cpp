/*
 * Ties ad requests to the life of scene objects. The interstitial and the banners go through
 * AdsManager::instance and are skipped while there is no manager, whereas the app-open ad talks to
 * the SDK directly. A banner is asked for on enable and taken down on the matching disable.
 */
#include "ads/ad_scene_objects.h"

#include "ads/ads_manager.h"

void Ads_Gameplay::Start() {
  if (AdsManager::instance) AdsManager::instance->Show_Interstitial();
}

void ShowAppOpen::Start() {
  eng::ads::Sdk* sdk = world().services().ads;
  if (!sdk) return;
  // The SDK answers on its own thread; the app-open manager lives on the main one.
  sdk->Initialize([sdk](const eng::ads::InitializationStatus&) {
    sdk->ExecuteInUpdate([sdk] {
      sdk->AppOpen().LoadAd();
      sdk->AppStateChanged.Subscribe(
          [sdk](eng::ads::AppState state) { sdk->ExecuteInUpdate([sdk, state] { OnAppStateChanged(*sdk, state); }); });
    });
  });
}

void ShowAppOpen::OnAppStateChanged(eng::ads::Sdk& sdk, eng::ads::AppState state) {
  if (state == eng::ads::AppState::Foreground) sdk.AppOpen().ShowAdIfAvailable();
}

void BannerWhileShown::OnEnable() {
  AdsManager* m = AdsManager::instance;
  if (!m) return;
  if (slot == 2) m->ShowBanner2();
  else m->ShowBanner();
  showing = true;
}

void BannerWhileShown::OnDisable() {
  AdsManager* m = AdsManager::instance;
  // `showing` stays false when OnEnable found no manager, so this disable won't take down a banner
  // that another object put up.
  if (!showing || !m) return;
  showing = false;
  if (slot == 2) m->DestroyBanner2();
  else m->DestroyBanner();
}

void BannerWhileShown::Describe(eng::TypeBuilder<BannerWhileShown>& t) {
  t.Field("slot", &BannerWhileShown::slot).Field("showing", &BannerWhileShown::showing);
}
