#pragma once
// The long-lived ad manager of the first scene. Everything reaches it through
// the process-wide `instance`, which may be empty (test for it).
#include "platform/engine/world.h"

class AdsManager : public eng::Behaviour {
 public:
  static AdsManager* instance;

  void Show_Interstitial();
  void Show_Rewarded();

  static void Describe(eng::TypeBuilder<AdsManager>& t);
};
