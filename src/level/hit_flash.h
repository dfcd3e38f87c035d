#pragma once
// Flashes a number on the HUD red, a little larger, for a moment whenever it
// drops: the chances counter says "hit" at a glance, not only by its value.
#include <cstdint>

#include "platform/engine/components.h"
#include "platform/engine/world.h"

namespace level {

class HitFlash final : public eng::Behaviour {
 public:
  eng::Color flash{1, 0.15f, 0.1f, 1};
  float seconds = 0.6f;   // real time, so a pause does not freeze it red
  bool flashing = false;  // for tests

  void Start() override;
  void Update() override;
  static void Describe(eng::TypeBuilder<HitFlash>& t);

 private:
  eng::Color rest_{1, 1, 1, 1};
  float restSize_ = 32;
  bool known_ = false;
  int64_t last_ = 0;
  double until_ = 0;
};

// The chances left as icons: the first n of its children show, n read from
// the chances text the controller writes.
class ChanceIcons final : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> source;
  int32_t shown = 0;  // for tests
  void Update() override;
  static void Describe(eng::TypeBuilder<ChanceIcons>& t);
};

}  // namespace level

using HitFlash = level::HitFlash;
using ChanceIcons = level::ChanceIcons;
