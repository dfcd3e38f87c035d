#pragma once
// What the player chose that the engine's parts apply: the render tier, the
// steering response and the sound levels. The game fills it from its own
// settings table whenever a choice may have changed; the engine only reads
// it, and knows none of the game's keys or stored forms. The console shows
// it as RenderSettings.quality, VehicleSettings.steerResponse and
// SoundSettings.music, .effects and .engine.
#include <cstdint>
#include <string>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace eng {

struct PlayerTuning {
  int32_t renderTier = -1;                   // 0 low, 1 medium, 2 high; -1 the renderer's own pick for the device
  float steerResponse = 1;                   // times each car's steerSpeed
  float music = 1, effects = 1, engine = 1;  // bus levels, 0 silent .. 1 full
  bool vsync = true;                         // frames wait for the refresh (the window's own option may say no)
  float textScale = 1;                       // every text's size, 1 .. 1.5, as far as its box allows
  // The language texts are drawn in: a catalogue's name ("de", "pt_BR"), "en",
  // or "system" for the system's (a window running a script shows English then).
  std::string language = "system";
};
PlayerTuning& Tuning();

// The console's face of the sound levels.
class SoundSettings final : public Component {
 public:
  static void Describe(TypeBuilder<SoundSettings>& t);
};

}  // namespace eng
