#pragma once
// Scene objects that make ads appear without code in the controllers around them.
#include "platform/ads/sdk.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

// Asks the ad manager for its interstitial once, the first time its object is active.
class Ads_Gameplay : public eng::Behaviour {
 public:
  void Start() override;
  static void Describe(eng::TypeBuilder<Ads_Gameplay>&) {}
};

// Sets up app-open ads: once the SDK is ready, loads one and shows it on every
// return to the foreground. Each start adds one more app-state subscription,
// which lasts for the rest of the run; the app-open manager shows one ad at a
// time, so extra subscriptions only repeat a request it ignores.
class ShowAppOpen : public eng::Behaviour {
 public:
  void Start() override;
  // Subscribed for good, so it must not need this object: it holds only the SDK.
  static void OnAppStateChanged(eng::ads::Sdk& sdk, eng::ads::AppState state);
  static void Describe(eng::TypeBuilder<ShowAppOpen>&) {}
};

// A banner for as long as its object shows: slot 1 the standard banner at the
// top, slot 2 the medium rectangle at the bottom right. Put on a screen's panel,
// the banner comes with the screen and goes when it closes.
class BannerWhileShown : public eng::Behaviour {
 public:
  int32_t slot = 1;
  bool showing = false;  // this object asked for the banner that is up
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(eng::TypeBuilder<BannerWhileShown>& t);
};
