#include "menu/player_settings.h"

#include <algorithm>
#include <cstdlib>

#include "platform/engine/key_bindings.h"
#include "platform/engine/registry.h"
#include "platform/vehicle/vehicle.h"
#include "progress/keys.h"
#include "progress/settings.h"

namespace menu {

namespace {

constexpr const char* kSchemeNames[] = {"BUTTONS", "TILT", "STEERING WHEEL", "JOYSTICK"};
constexpr int32_t kLevelScheme = 2;  // what a level starts with unless the player chose
// The renderer's tiers from -1 (its own pick for the device) to 2.
constexpr const char* kTierNames[] = {"AUTO", "LOW", "MEDIUM", "HIGH"};
constexpr int32_t kSteerMin = 50, kSteerMax = 200, kSteerStep = 25;
constexpr int32_t kVolumeStep = 10;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }

// A stored volume in percent: the player's 1..100, or -1 for off; 0 (never set)
// is the shipped level from the settings.
int32_t VolumePercent(eng::PrefStore& prefs, const eng::Settings* settings, const char* key, const char* setting) {
  int32_t v = prefs.GetInt(key);
  if (v < 0) return 0;
  if (v > 0) return std::min(v, 100);
  std::string d = settings ? settings->Get(setting) : std::string();
  float f = d.empty() ? 1.0f : std::strtof(d.c_str(), nullptr);
  return Clamp(static_cast<int32_t>(f * 100 + 0.5f), 0, 100);
}

void StepVolume(eng::PrefStore& prefs, const eng::Settings* settings, const char* key, const char* setting,
                int32_t step) {
  int32_t now = VolumePercent(prefs, settings, key, setting);
  // Onto the grid of tens, then one step; 0 is stored as off.
  int32_t next = Clamp((now + kVolumeStep / 2) / kVolumeStep * kVolumeStep + step * kVolumeStep, 0, 100);
  prefs.SetInt(key, next == 0 ? -1 : next);
}

std::string Percent(int32_t v) { return v == 0 ? "OFF" : std::to_string(v) + "%"; }

int32_t SteerPercent(eng::PrefStore& prefs) {
  int32_t v = prefs.GetInt(progress::kSteerSensitivity);
  return v == 0 ? 100 : Clamp(v, kSteerMin, kSteerMax);
}

void SetText(eng::Ref<eng::Text>& t, const std::string& s) {
  if (auto* x = t.get()) x->text = s;
}

}  // namespace

void ApplyPlayerSettings(eng::PrefStore& prefs) {
  if (int32_t q = prefs.GetInt(progress::kGraphicsQuality); q >= 1 && q <= 4) eng::RenderSettings::quality = q - 2;
  eng::VehicleSettings::steerResponse = static_cast<float>(SteerPercent(prefs)) / 100.0f;
  auto& keys = eng::KeyBindings::Get();
  if (prefs.GetInt(progress::DriveKeyKey(0, 0)) == 0) return;  // never rebound: the defaults stand
  for (int a = 0; a < eng::kDriveActions; ++a)
    for (int s = 0; s < eng::kKeysPerAction; ++s) keys.Bind(static_cast<eng::DriveAction>(a), s, "");
  for (int a = 0; a < eng::kDriveActions; ++a)
    for (int s = 0; s < eng::kKeysPerAction; ++s) {
      int32_t code = prefs.GetInt(progress::DriveKeyKey(a, s));
      if (code > 0) keys.Bind(static_cast<eng::DriveAction>(a), s, eng::KeyBindings::NameOf(code));
    }
}

void PlayerSettings::Start() {
  ApplyPlayerSettings(prefs());
  Refresh();
}

void PlayerSettings::Update() {
  if (!capturing_ || eng::KeyBindings::Get().capturing()) return;
  capturing_ = false;
  SaveKeys();
  Refresh();
}

void PlayerSettings::Scheme(int32_t step) {
  int32_t now = progress::ChosenScheme(prefs(), kLevelScheme);
  prefs().SetInt(progress::kControlScheme, (now + step % 4 + 4) % 4 + 1);
  Refresh();
}

void PlayerSettings::Steering(int32_t step) {
  prefs().SetInt(progress::kSteerSensitivity, Clamp(SteerPercent(prefs()) + step * kSteerStep, kSteerMin, kSteerMax));
  ApplyPlayerSettings(prefs());
  Refresh();
}

void PlayerSettings::Music(int32_t step) {
  StepVolume(prefs(), world().services().settings, progress::kMusicVolume, "sound.music", step);
  Refresh();
}

void PlayerSettings::Effects(int32_t step) {
  StepVolume(prefs(), world().services().settings, progress::kEffectsVolume, "sound.effects", step);
  Refresh();
}

void PlayerSettings::Quality(int32_t step) {
  int32_t q = Clamp(eng::RenderSettings::quality + step, -1, 2);
  prefs().SetInt(progress::kGraphicsQuality, q + 2);
  eng::RenderSettings::quality = q;
  Refresh();
}

void PlayerSettings::RebindKey(int32_t action) {
  if (action < 0 || action >= eng::kDriveActions) return;
  eng::KeyBindings::Get().CaptureNext(static_cast<eng::DriveAction>(action), 0);
  capturing_ = true;
  if (action < static_cast<int32_t>(keyTexts.size())) SetText(keyTexts[static_cast<size_t>(action)], "press a key");
}

void PlayerSettings::ResetKeys() {
  eng::KeyBindings::Get().CancelCapture();
  capturing_ = false;
  eng::KeyBindings::Get().ResetToDefaults();
  for (int a = 0; a < eng::kDriveActions; ++a)
    for (int s = 0; s < eng::kKeysPerAction; ++s) prefs().SetInt(progress::DriveKeyKey(a, s), 0);
  Refresh();
}

void PlayerSettings::OpenKeys() {
  if (auto* k = keysPanel.get()) k->SetActive(true);
  Refresh();
}

void PlayerSettings::CloseKeys() {
  eng::KeyBindings::Get().CancelCapture();
  capturing_ = false;
  if (auto* k = keysPanel.get()) k->SetActive(false);
}

void PlayerSettings::SaveKeys() {
  const auto& keys = eng::KeyBindings::Get();
  for (int a = 0; a < eng::kDriveActions; ++a)
    for (int s = 0; s < eng::kKeysPerAction; ++s) {
      int code = eng::KeyBindings::CodeOf(keys.Key(static_cast<eng::DriveAction>(a), s));
      prefs().SetInt(progress::DriveKeyKey(a, s), code > 0 ? code : -1);
    }
}

void PlayerSettings::Refresh() {
  SetText(schemeText, kSchemeNames[progress::ChosenScheme(prefs(), kLevelScheme)]);
  SetText(steeringText, std::to_string(SteerPercent(prefs())) + "%");
  const eng::Settings* s = world().services().settings;
  SetText(musicText, Percent(VolumePercent(prefs(), s, progress::kMusicVolume, "sound.music")));
  SetText(effectsText, Percent(VolumePercent(prefs(), s, progress::kEffectsVolume, "sound.effects")));
  SetText(qualityText, kTierNames[Clamp(eng::RenderSettings::quality, -1, 2) + 1]);
  const auto& keys = eng::KeyBindings::Get();
  for (size_t a = 0; a < keyTexts.size() && a < static_cast<size_t>(eng::kDriveActions); ++a) {
    auto act = static_cast<eng::DriveAction>(a);
    std::string k0 = keys.Key(act, 0), k1 = keys.Key(act, 1);
    std::string shown = k0.empty() ? "-" : k0;
    if (!k1.empty()) shown += " / " + k1;
    SetText(keyTexts[a], std::string(eng::KeyBindings::ActionName(act)) + ": " + shown);
  }
}

void PlayerSettings::Describe(eng::TypeBuilder<PlayerSettings>& t) {
  t.Field("schemeText", &PlayerSettings::schemeText)
      .Field("steeringText", &PlayerSettings::steeringText)
      .Field("musicText", &PlayerSettings::musicText)
      .Field("effectsText", &PlayerSettings::effectsText)
      .Field("qualityText", &PlayerSettings::qualityText)
      .Field("keyTexts", &PlayerSettings::keyTexts)
      .Field("keysPanel", &PlayerSettings::keysPanel)
      .Op("Scheme", &PlayerSettings::Scheme)
      .Op("Steering", &PlayerSettings::Steering)
      .Op("Music", &PlayerSettings::Music)
      .Op("Effects", &PlayerSettings::Effects)
      .Op("Quality", &PlayerSettings::Quality)
      .Op("RebindKey", &PlayerSettings::RebindKey)
      .Op("ResetKeys", &PlayerSettings::ResetKeys)
      .Op("OpenKeys", &PlayerSettings::OpenKeys)
      .Op("CloseKeys", &PlayerSettings::CloseKeys);
}

}  // namespace menu
