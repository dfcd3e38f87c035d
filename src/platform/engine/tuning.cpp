/*
 * Holds the one PlayerTuning the process shares and exposes its sound levels as static fields.
 */
#include "platform/engine/tuning.h"

namespace eng {

PlayerTuning& Tuning() {
  static PlayerTuning t;
  return t;
}

void SoundSettings::Describe(TypeBuilder<SoundSettings>& t) {
  t.Static("music", &Tuning().music).Static("effects", &Tuning().effects).Static("engine", &Tuning().engine);
}

}  // namespace eng
