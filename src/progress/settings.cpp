#include "progress/settings.h"

#include "progress/keys.h"

namespace progress {

int32_t ChosenScheme(eng::PrefStore& prefs, int32_t levelDefault) {
  int32_t v = prefs.GetInt(kControlScheme);
  return v >= 1 && v <= 4 ? v - 1 : levelDefault;
}

}  // namespace progress
