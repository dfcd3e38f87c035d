/*
 * Turns taps on a settings panel into stored preferences, and those preferences into engine state
 * and label texts. A stepped setting or a language choice changes the store first, then
 * ApplyToEngine pushes the store to the engine, and Refresh reads it back for the labels. Driving
 * keys go the other way: the engine's KeyBindings takes the new key, Update notices that the
 * capture has ended, and SaveKeys copies the bindings to the store. ApplyPlayerSettings replays
 * what is stored when a scene starts.
 */
#include "menu/player_settings.h"

#include <iterator>
#include <string>
#include <string_view>

#include "platform/engine/catalogue.h"
#include "platform/engine/key_bindings.h"
#include "platform/engine/registry.h"
#include "progress/keys.h"
#include "progress/settings.h"

namespace menu {

namespace {

// Indexed directly by the stored ControlScheme value, so the order here is the meaning of the
// numbers 0 to 3; reordering the names would mislabel a saved choice.
constexpr const char* kSchemeNames[] = {N_("BUTTONS"), N_("TILT"), N_("STEERING WHEEL"), N_("JOYSTICK")};
// The renderer's tiers from -1 (its own pick for the device) to 2.
constexpr const char* kTierNames[] = {N_("AUTO"), N_("LOW"), N_("MEDIUM"), N_("HIGH")};

// The system's choice is the one language name the catalogue translates.
constexpr const char* kSystemLanguage = N_("SYSTEM LANGUAGE");
// Refresh shows row 0 of kLanguageNames, not this constant, so a difference in spelling must stop
// the build: the marked text would no longer be the one displayed.
static_assert(std::string_view(kSystemLanguage) == progress::kLanguageNames[0]);
const eng::Color kChosen{1.0f, 0.84f, 0.2f, 1}, kOther{1, 1, 1, 1};

std::string Percent(int32_t v) { return v == 0 ? N_("OFF") : eng::Fill(N_("%d%%"), {std::to_string(v)}); }

void SetText(eng::Ref<eng::Text>& t, const std::string& s) {
  if (auto* x = t.get()) x->text = s;
}

}  // namespace

// Stored key codes have three meanings: 0 for never saved, a positive code for a key, -1 for a
// slot left without one. Action 0, slot 0 answers for the whole table, because SaveKeys writes
// every slot and never a 0, and ResetKeys zeroes every slot.
void ApplyPlayerSettings(eng::PrefStore& prefs, const eng::Settings* shipped) {
  progress::ApplyToEngine(prefs, shipped);
  auto& keys = eng::KeyBindings::Get();
  if (prefs.GetInt(progress::DriveKeyKey(0, 0)) == 0) return;  // never rebound: the defaults stand
  // Every slot is emptied before the stored keys go in, so a default key cannot linger in a slot
  // stored as -1, which the second pass skips.
  for (int a = 0; a < eng::kDriveActions; ++a)
    for (int s = 0; s < eng::kKeysPerAction; ++s) keys.Bind(static_cast<eng::DriveAction>(a), s, "");
  for (int a = 0; a < eng::kDriveActions; ++a)
    for (int s = 0; s < eng::kKeysPerAction; ++s) {
      int32_t code = prefs.GetInt(progress::DriveKeyKey(a, s));
      if (code > 0) keys.Bind(static_cast<eng::DriveAction>(a), s, eng::KeyBindings::NameOf(code));
    }
}

void PlayerSettings::Start() {
  ApplyPlayerSettings(prefs(), world().services().settings);
  Refresh();
}

// capturing_ remembers that this panel began a capture; once the engine reports none running, it
// has ended, with or without a new key. Clearing the flag makes the save happen once per capture,
// and Refresh replaces the prompt.
void PlayerSettings::Update() {
  if (!capturing_ || eng::KeyBindings::Get().capturing()) return;
  capturing_ = false;
  SaveKeys();
  Refresh();
}

void PlayerSettings::StepSetting(progress::Setting s, int32_t step) {
  progress::Step(prefs(), world().services().settings, s, step);
  progress::ApplyToEngine(prefs(), world().services().settings);
  Refresh();
}

void PlayerSettings::Scheme(int32_t step) { StepSetting(progress::Setting::ControlScheme, step); }
void PlayerSettings::Steering(int32_t step) { StepSetting(progress::Setting::SteerSensitivity, step); }
void PlayerSettings::Music(int32_t step) { StepSetting(progress::Setting::MusicVolume, step); }
void PlayerSettings::Effects(int32_t step) { StepSetting(progress::Setting::EffectsVolume, step); }
void PlayerSettings::Quality(int32_t step) { StepSetting(progress::Setting::GraphicsQuality, step); }
void PlayerSettings::VSync(int32_t step) { StepSetting(progress::Setting::VSync, step); }
void PlayerSettings::TextSize(int32_t step) { StepSetting(progress::Setting::TextSize, step); }
void PlayerSettings::Ghost(int32_t step) { StepSetting(progress::Setting::Ghost, step); }

void PlayerSettings::RebindKey(int32_t action) {
  if (action < 0 || action >= eng::kDriveActions) return;
  eng::KeyBindings::Get().CaptureNext(static_cast<eng::DriveAction>(action), 0);
  capturing_ = true;
  // The panel may hold fewer labels than there are actions; the capture runs all the same.
  if (action < static_cast<int32_t>(keyTexts.size())) SetText(keyTexts[static_cast<size_t>(action)], N_("press a key"));
}

// The capture is dropped together with the flag, or the next Update would take it for finished and
// SaveKeys would write the defaults over the zeros as if chosen.
void PlayerSettings::ResetKeys() {
  eng::KeyBindings::Get().CancelCapture();
  capturing_ = false;
  eng::KeyBindings::Get().ResetToDefaults();
  for (int a = 0; a < eng::kDriveActions; ++a)
    for (int s = 0; s < eng::kKeysPerAction; ++s) prefs().SetInt(progress::DriveKeyKey(a, s), 0);
  Refresh();
}

// Refresh also removes a "press a key" prompt left behind by CloseKeys, which cancels a capture
// without redrawing.
void PlayerSettings::OpenKeys() {
  if (auto* k = keysPanel.get()) k->SetActive(true);
  Refresh();
}

void PlayerSettings::CloseKeys() {
  eng::KeyBindings::Get().CancelCapture();
  capturing_ = false;
  if (auto* k = keysPanel.get()) k->SetActive(false);
}

void PlayerSettings::Language(int32_t index) {
  if (index < 0 || index >= progress::kLanguageCount) return;
  progress::Write(prefs(), progress::Setting::LanguageChoice, index, world().services().settings);
  progress::ApplyToEngine(prefs(), world().services().settings);
  Refresh();
}

void PlayerSettings::OpenLanguages() {
  if (auto* p = languagePanel.get()) p->SetActive(true);
  Refresh();
}

void PlayerSettings::CloseLanguages() {
  if (auto* p = languagePanel.get()) p->SetActive(false);
}

void PlayerSettings::SaveKeys() {
  const auto& keys = eng::KeyBindings::Get();
  for (int a = 0; a < eng::kDriveActions; ++a)
    for (int s = 0; s < eng::kKeysPerAction; ++s) {
      int code = eng::KeyBindings::CodeOf(keys.Key(static_cast<eng::DriveAction>(a), s));
      // Stored as -1 and not 0, because a 0 in the very first slot would make ApplyPlayerSettings
      // skip all the others.
      prefs().SetInt(progress::DriveKeyKey(a, s), code > 0 ? code : -1);
    }
}

void PlayerSettings::Refresh() {
  using progress::Setting;
  const eng::Settings* shipped = world().services().settings;
  auto read = [&](Setting s) { return progress::Read(prefs(), shipped, s); };
  SetText(schemeText, kSchemeNames[read(Setting::ControlScheme)]);
  SetText(steeringText, Percent(read(Setting::SteerSensitivity)));
  SetText(musicText, Percent(read(Setting::MusicVolume)));
  SetText(effectsText, Percent(read(Setting::EffectsVolume)));
  // The tier starts at -1, so it is shifted by one: -1 gives AUTO and 2 gives HIGH.
  SetText(qualityText, kTierNames[read(Setting::GraphicsQuality) + 1]);
  SetText(vsyncText, read(Setting::VSync) ? N_("ON") : N_("OFF"));
  SetText(textSizeText, Percent(read(Setting::TextSize)));
  SetText(ghostText, read(Setting::Ghost) ? N_("ON") : N_("OFF"));
  const int32_t language = read(Setting::LanguageChoice);
  for (size_t i = 0; i < languageTexts.size() && i < std::size(progress::kLanguageNames); ++i)
    if (auto* t = languageTexts[i].get()) {
      t->text = progress::kLanguageNames[i];
      t->color = static_cast<int32_t>(i) == language ? kChosen : kOther;
    }
  const auto& keys = eng::KeyBindings::Get();
  for (size_t a = 0; a < keyTexts.size() && a < static_cast<size_t>(eng::kDriveActions); ++a) {
    auto act = static_cast<eng::DriveAction>(a);
    std::string k0 = keys.Key(act, 0), k1 = keys.Key(act, 1);
    // An empty first key keeps its place as a dash: with only a second key Up the label ends in "-
    // / Up".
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
      .Field("vsyncText", &PlayerSettings::vsyncText)
      .Field("textSizeText", &PlayerSettings::textSizeText)
      .Field("ghostText", &PlayerSettings::ghostText)
      .Field("keyTexts", &PlayerSettings::keyTexts)
      .Field("keysPanel", &PlayerSettings::keysPanel)
      .Field("languageTexts", &PlayerSettings::languageTexts)
      .Field("languagePanel", &PlayerSettings::languagePanel)
      .Op("Scheme", &PlayerSettings::Scheme)
      .Op("Steering", &PlayerSettings::Steering)
      .Op("Music", &PlayerSettings::Music)
      .Op("Effects", &PlayerSettings::Effects)
      .Op("Quality", &PlayerSettings::Quality)
      .Op("VSync", &PlayerSettings::VSync)
      .Op("TextSize", &PlayerSettings::TextSize)
      .Op("Ghost", &PlayerSettings::Ghost)
      .Op("RebindKey", &PlayerSettings::RebindKey)
      .Op("ResetKeys", &PlayerSettings::ResetKeys)
      .Op("OpenKeys", &PlayerSettings::OpenKeys)
      .Op("CloseKeys", &PlayerSettings::CloseKeys)
      .Op("Language", &PlayerSettings::Language)
      .Op("OpenLanguages", &PlayerSettings::OpenLanguages)
      .Op("CloseLanguages", &PlayerSettings::CloseLanguages);
}

}  // namespace menu
