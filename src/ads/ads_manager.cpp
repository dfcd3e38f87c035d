#include "ads/ads_manager.h"

AdsManager* AdsManager::instance = nullptr;

void AdsManager::Show_Interstitial() {}
void AdsManager::Show_Rewarded() {}

void AdsManager::Describe(eng::TypeBuilder<AdsManager>& t) {
  t.Op("Show_Interstitial", &AdsManager::Show_Interstitial).Op("Show_Rewarded", &AdsManager::Show_Rewarded);
}
