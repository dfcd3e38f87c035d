#pragma once
// In-house banners and store links, and the rotating promotion and opponent icons.
#include <cstdint>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/world.h"

// Three banners, each for 3 s of game time (so a paused level stretches them),
// and buttons for store pages A to D.
class Staticadswork : public eng::Behaviour {
 public:
  eng::ObjRef StaticAd1, StaticAd2, StaticAd3;
  void OnEnable() override;
  eng::Task AdsWork();
  void Ad1();
  void Ad2();
  void Ad3();
  void Ad4();
  static void Describe(eng::TypeBuilder<Staticadswork>& t);
};

// Pictures changing every `time_to_change` real seconds through icons[0..45].
class IconPromotions : public eng::Behaviour {
 public:
  float time_to_change = 1;
  eng::Ref<eng::Image> icon_sprite;
  std::vector<std::string> icons;
  int32_t temp = 0;
  void OnEnable() override;
  eng::Task change_urls();
  static void Describe(eng::TypeBuilder<IconPromotions>& t);
};

// One of six opponent icons shown at a time, stepping every `time_to_change` real seconds.
class IconOpponent : public eng::Behaviour {
 public:
  float time_to_change = 1;
  std::vector<eng::ObjRef> icons;
  int32_t temp = 0;
  void OnEnable() override;
  eng::Task change_urls();
  static void Describe(eng::TypeBuilder<IconOpponent>& t);
};
