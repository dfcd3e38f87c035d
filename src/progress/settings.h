#pragma once
// The player's own settings as stored in the preference store.
#include <cstdint>

#include "platform/engine/services.h"

namespace progress {

// The control scheme a level starts with: the player's choice (0..3) when they
// made one, else `levelDefault`.
int32_t ChosenScheme(eng::PrefStore& prefs, int32_t levelDefault);

}  // namespace progress
