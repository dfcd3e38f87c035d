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
      sdk->AppStateChanged.Subscribe([sdk](eng::ads::AppState state) {
        sdk->ExecuteInUpdate([sdk, state] { OnAppStateChanged(*sdk, state); });
      });
    });
  });
}

void ShowAppOpen::OnAppStateChanged(eng::ads::Sdk& sdk, eng::ads::AppState state) {
  if (state == eng::ads::AppState::Foreground) sdk.AppOpen().ShowAdIfAvailable();
}
