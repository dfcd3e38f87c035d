#include "progress/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/engine/tuning.h"
#include "progress/keys.h"

namespace progress {

constexpr SettingInfo kSettings[kSettingCount] = {
    // The four schemes, 0 buttons .. 3 joystick; a level starts on the steering wheel.
    {.setting = Setting::ControlScheme,
     .key = kControlScheme,
     .stored = Stored::Index,
     .fallback = 2,
     .shipped = nullptr,
     .min = 0,
     .max = 3,
     .step = 1,
     .wraps = true},
    // How quickly the wheels follow the steering, in percent.
    {.setting = Setting::SteerSensitivity,
     .key = kSteerSensitivity,
     .stored = Stored::Percent,
     .fallback = 100,
     .shipped = nullptr,
     .min = 50,
     .max = 200,
     .step = 25,
     .wraps = false},
    {.setting = Setting::MusicVolume,
     .key = kMusicVolume,
     .stored = Stored::Volume,
     .fallback = 100,
     .shipped = "sound.music",
     .min = 0,
     .max = 100,
     .step = 10,
     .wraps = false},
    {.setting = Setting::EffectsVolume,
     .key = kEffectsVolume,
     .stored = Stored::Volume,
     .fallback = 100,
     .shipped = "sound.effects",
     .min = 0,
     .max = 100,
     .step = 10,
     .wraps = false},
    // The car's engine note; no arrows of its own yet.
    {.setting = Setting::EngineVolume,
     .key = kEngineVolume,
     .stored = Stored::Volume,
     .fallback = 100,
     .shipped = "sound.engine",
     .min = 0,
     .max = 100,
     .step = 10,
     .wraps = false},
    // The renderer's tier: -1 its own pick for the device, 0 low .. 2 high.
    {.setting = Setting::GraphicsQuality,
     .key = kGraphicsQuality,
     .stored = Stored::Tier,
     .fallback = -1,
     .shipped = nullptr,
     .min = -1,
     .max = 2,
     .step = 1,
     .wraps = false},
    // Frames wait for the screen's refresh: 0 off, 1 on.
    {.setting = Setting::VSync,
     .key = kVSync,
     .stored = Stored::Index,
     .fallback = 1,
     .shipped = "window.vsync",
     .min = 0,
     .max = 1,
     .step = 1,
     .wraps = true},
    // Every text on the screen, in percent of its size, as far as its box allows.
    {.setting = Setting::TextSize,
     .key = kTextSize,
     .stored = Stored::Percent,
     .fallback = 100,
     .shipped = "window.textSize",
     .min = 100,
     .max = 150,
     .step = 25,
     .wraps = false},
    // The ghost of the best park on a level's next try: 1 on, 0 off. Its key
    // reads as the sound switch's does, 0 on and 1 off.
    {.setting = Setting::Ghost,
     .key = kGhostKey,
     .stored = Stored::Switch,
     .fallback = 1,
     .shipped = "replay.ghost",
     .min = 0,
     .max = 1,
     .step = 1,
     .wraps = true},
    // The language texts are shown in: 0 the system's, else one of kLanguages.
    {.setting = Setting::LanguageChoice,
     .key = kLanguageChoice,
     .stored = Stored::Index,
     .fallback = 0,
     .shipped = "window.language",
     .min = 0,
     .max = kLanguageCount - 1,
     .step = 1,
     .wraps = true,
     .names = kLanguages},
};
static_assert(std::size(kLanguages) == kLanguageCount && std::size(kLanguageNames) == kLanguageCount);

namespace {

constexpr bool InSettingOrder() {
  for (int i = 0; i < kSettingCount; ++i)
    if (static_cast<int>(kSettings[i].setting) != i) return false;
  return true;
}

// The shipped default (a level in percent for percents and volumes, else the
// value), or the table's default when the file has none or one out of range.
int32_t Default(const SettingInfo& r, const eng::Settings* shipped) {
  if (!r.shipped || !shipped) return r.fallback;
  const std::string text = shipped->Get(r.shipped);
  if (r.names)
    for (int32_t i = r.min; i <= r.max; ++i)
      if (text == r.names[i]) return i;
  char* end = nullptr;
  const float f = text.empty() ? -1 : std::strtof(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(f)) return r.fallback;
  const bool level = r.stored == Stored::Percent || r.stored == Stored::Volume;
  const float v = level ? f * 100 : f;
  if (!(v >= static_cast<float>(r.min) && v <= static_cast<float>(r.max))) return r.fallback;
  return static_cast<int32_t>(std::lround(v));
}

// The value a stored number stands for, or nothing (false) for "as shipped".
bool Decode(const SettingInfo& r, int32_t v, int32_t& value) {
  switch (r.stored) {
    case Stored::Index: value = v - 1; return v >= r.min + 1 && v <= r.max + 1;
    case Stored::Tier: value = v - 2; return v >= r.min + 2 && v <= r.max + 2;
    case Stored::Percent: value = std::clamp(v, r.min, r.max); return v != 0;
    case Stored::Volume: value = v < 0 ? 0 : std::min(v, r.max); return v != 0;
    case Stored::Switch: value = v == -1 ? 1 : 0; return v == 1 || v == -1;
  }
  return false;
}

int32_t Encode(const SettingInfo& r, int32_t value, const eng::Settings* shipped) {
  switch (r.stored) {
    case Stored::Index: return value + 1;
    case Stored::Tier: return value + 2;
    case Stored::Percent: return value;
    case Stored::Volume: return value == 0 ? -1 : value;
    case Stored::Switch: return value == 0 ? 1 : Default(r, shipped) != 0 ? 0 : -1;
  }
  return 0;
}

}  // namespace

const SettingInfo& Info(Setting s) {
  static_assert(InSettingOrder());
  return kSettings[static_cast<int>(s)];
}

int32_t Read(eng::PrefStore& prefs, const eng::Settings* shipped, Setting s) {
  const SettingInfo& r = Info(s);
  int32_t value = 0;
  return Decode(r, prefs.GetInt(r.key), value) ? value : Default(r, shipped);
}

void Write(eng::PrefStore& prefs, Setting s, int32_t value, const eng::Settings* shipped) {
  const SettingInfo& r = Info(s);
  prefs.SetInt(r.key, Encode(r, std::clamp(value, r.min, r.max), shipped));
}

int32_t Step(eng::PrefStore& prefs, const eng::Settings* shipped, Setting s, int32_t by) {
  const SettingInfo& r = Info(s);
  int32_t now = Read(prefs, shipped, s);
  if (r.stored == Stored::Volume) now = (now + r.step / 2) / r.step * r.step;  // onto the grid first
  int32_t next = now + by * r.step;
  if (r.wraps) {
    const int32_t span = r.max - r.min + 1;
    next = r.min + ((next - r.min) % span + span) % span;
  }
  next = std::clamp(next, r.min, r.max);
  Write(prefs, s, next, shipped);
  return next;
}

void ApplyToEngine(eng::PrefStore& prefs, const eng::Settings* shipped) {
  eng::PlayerTuning& t = eng::Tuning();
  t.steerResponse = static_cast<float>(Read(prefs, shipped, Setting::SteerSensitivity)) / 100.0f;
  t.music = static_cast<float>(Read(prefs, shipped, Setting::MusicVolume)) / 100.0f;
  t.effects = static_cast<float>(Read(prefs, shipped, Setting::EffectsVolume)) / 100.0f;
  t.engine = static_cast<float>(Read(prefs, shipped, Setting::EngineVolume)) / 100.0f;
  const SettingInfo& q = Info(Setting::GraphicsQuality);
  if (int32_t tier = 0; Decode(q, prefs.GetInt(q.key), tier)) t.renderTier = tier;
  t.vsync = Read(prefs, shipped, Setting::VSync) != 0;
  t.textScale = static_cast<float>(Read(prefs, shipped, Setting::TextSize)) / 100.0f;
  t.language = kLanguages[Read(prefs, shipped, Setting::LanguageChoice)];
}

}  // namespace progress
