#pragma once
// The player's settings, one row each: its preference key, how it is stored,
// its default, its range and its step. The settings panel, the level start
// and the engine's parts (renderer, mixer, vehicle, through ApplyToEngine)
// all read them here; no other code reads these keys.
#include <cstdint>

#include "platform/engine/services.h"

namespace progress {

enum class Setting {
  ControlScheme,
  SteerSensitivity,
  MusicVolume,
  EffectsVolume,
  EngineVolume,
  GraphicsQuality,
  VSync,
  TextSize,
  Ghost,
  LanguageChoice
};
inline constexpr int kSettingCount = 10;

// The languages the texts can be shown in, by LanguageChoice's value: 0 the
// system's, then the catalogues shipped under po/ (English needs none).
inline constexpr const char* kLanguages[] = {"system", "en", "de", "fr", "es", "pt_BR", "tr"};
inline constexpr int kLanguageCount = 7;
// Each by its own name, so a player finds theirs whatever is shown now (the
// system's choice alone is translated; the names are not).
inline constexpr const char* kLanguageNames[] = {"SYSTEM LANGUAGE",    "English", "Deutsch", "Français", "Español",
                                                 "Português (Brasil)", "Türkçe"};

// How a value is kept under its key; nothing stored (0) always means the default.
enum class Stored {
  Index,    // value + 1
  Percent,  // the value itself
  Volume,   // percent 1..100, or -1 for off (value 0)
  Tier,     // value + 2
  Switch,   // 1 off (value 0); on (value 1) is 0, or -1 where the shipped default is off
};

struct SettingInfo {
  Setting setting;
  const char* key;
  Stored stored;
  int32_t fallback;  // the default when nothing is stored (and nothing shipped)
  // data/settings.json key of a shipped default, or null: a level (1 is 100%)
  // for percents and volumes, the value itself for the others.
  const char* shipped;
  int32_t min, max;  // the value's range
  int32_t step;      // one press of the panel's arrows
  bool wraps;        // stepping past one end comes round to the other
  // Names a shipped default may give in place of the value (value i is
  // names[i]), or null.
  const char* const* names = nullptr;
};

// One row per setting, in Setting order.
extern const SettingInfo kSettings[kSettingCount];
const SettingInfo& Info(Setting s);

// The value now: the player's stored choice decoded, else the shipped or
// table default. `shipped` may be null (then only the table's).
int32_t Read(eng::PrefStore& prefs, const eng::Settings* shipped, Setting s);
// Stores `value`, brought into range. A switch needs `shipped` to store "on"
// where the shipped default is off.
void Write(eng::PrefStore& prefs, Setting s, int32_t value, const eng::Settings* shipped = nullptr);
// One step of the panel's arrows, `by` +1 or -1, stored; the new value.
// Volumes land on the grid of their step.
int32_t Step(eng::PrefStore& prefs, const eng::Settings* shipped, Setting s, int32_t by);
// Hands the engine the values it applies (platform/engine/tuning.h): the
// steering response and the sound levels, and the render tier once the
// player chose one (until then the renderer's own pick, or the console's, stands).
void ApplyToEngine(eng::PrefStore& prefs, const eng::Settings* shipped);

}  // namespace progress
