#include "ads/ad_scene_objects.h"
#include "ads/ads_manager.h"
#include "platform/engine/registry.h"

// Every behaviour type of src/ads/, by the name scenes and the console use.
void Register_ads(eng::Registry& r) {
  r.Register<AdsManager>("AdsManager");
  r.Register<Ads_Gameplay>("Ads_Gameplay");
  r.Register<ShowAppOpen>("ShowAppOpen");
  r.Register<BannerWhileShown>("BannerWhileShown");
}
