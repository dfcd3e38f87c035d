// The settings table: how stored numbers read, the panel's steps, and the
// values the engine is handed.
#include "progress/settings.h"

#include <gtest/gtest.h>

#include "platform/engine/tuning.h"
#include "support/fixtures.h"

namespace {

using progress::Setting;

TEST(Settings, StoredNumbersReadAsTheirValues) {
  eng::MapSettings shipped;
  shipped.Set("sound.music", "0.45");
  shipped.Set("sound.effects", "loud");  // not a level: the table's default
  shipped.Set("window.vsync", "0");      // a value, not a level
  shipped.Set("window.textSize", "1.25");
  shipped.Set("window.language", "de");  // a language by its name
  const struct {
    Setting s;
    int32_t stored, value;
  } rows[] = {
      {Setting::ControlScheme, 0, 2},
      {Setting::ControlScheme, 1, 0},
      {Setting::ControlScheme, 5, 2},
      {Setting::SteerSensitivity, 0, 100},
      {Setting::SteerSensitivity, 10, 50},
      {Setting::SteerSensitivity, 300, 200},
      {Setting::MusicVolume, 0, 45},
      {Setting::MusicVolume, -1, 0},
      {Setting::MusicVolume, 250, 100},
      {Setting::EffectsVolume, 0, 100},
      {Setting::EngineVolume, 0, 100},
      {Setting::GraphicsQuality, 0, -1},
      {Setting::GraphicsQuality, 4, 2},
      {Setting::GraphicsQuality, 9, -1},
      {Setting::VSync, 0, 0},
      {Setting::VSync, 2, 1},
      {Setting::VSync, 1, 0},
      {Setting::TextSize, 0, 125},
      {Setting::TextSize, 150, 150},
      {Setting::TextSize, 60, 100},
      // The ghost's key reads as the sound switch's: 0 on, 1 off.
      {Setting::Ghost, 0, 1},
      {Setting::Ghost, 1, 0},
      {Setting::Ghost, -1, 1},
      {Setting::Ghost, 7, 1},
      {Setting::LanguageChoice, 0, 2},
      {Setting::LanguageChoice, 1, 0},  // the system's
      {Setting::LanguageChoice, 7, 6},
      {Setting::LanguageChoice, 8, 2},
  };
  for (const auto& r : rows) {
    eng::MemoryPrefs prefs;
    prefs.SetInt(progress::Info(r.s).key, r.stored);
    EXPECT_EQ(progress::Read(prefs, &shipped, r.s), r.value) << progress::Info(r.s).key << " " << r.stored;
  }
}

TEST(Settings, StepsStayInRangeAndSchemesComeRound) {
  eng::MemoryPrefs prefs;
  EXPECT_EQ(progress::Step(prefs, nullptr, Setting::ControlScheme, 1), 3);
  EXPECT_EQ(progress::Step(prefs, nullptr, Setting::ControlScheme, 1), 0);
  EXPECT_EQ(progress::Step(prefs, nullptr, Setting::ControlScheme, -1), 3);
  EXPECT_EQ(prefs.GetInt("ControlScheme"), 4);
  for (int i = 0; i < 9; ++i) progress::Step(prefs, nullptr, Setting::SteerSensitivity, 1);
  EXPECT_EQ(progress::Read(prefs, nullptr, Setting::SteerSensitivity), 200);
  // A volume off the grid lands on it; down to nothing is stored as off.
  prefs.SetInt("MusicVolume", 47);
  EXPECT_EQ(progress::Step(prefs, nullptr, Setting::MusicVolume, -1), 40);
  for (int i = 0; i < 6; ++i) progress::Step(prefs, nullptr, Setting::MusicVolume, -1);
  EXPECT_EQ(prefs.GetInt("MusicVolume"), -1);
  EXPECT_EQ(progress::Step(prefs, nullptr, Setting::GraphicsQuality, -1), -1);
  EXPECT_EQ(prefs.GetInt("GraphicsQuality"), 1);
  // The ghost switch comes round; "on" is 0, or a mark of its own where the game ships it off.
  EXPECT_EQ(progress::Step(prefs, nullptr, Setting::Ghost, 1), 0);
  EXPECT_EQ(prefs.GetInt("Ghost"), 1);
  EXPECT_EQ(progress::Step(prefs, nullptr, Setting::Ghost, -1), 1);
  EXPECT_EQ(prefs.GetInt("Ghost"), 0);
  eng::MapSettings off;
  off.Set("replay.ghost", "0");
  EXPECT_EQ(progress::Read(prefs, &off, Setting::Ghost), 0);
  EXPECT_EQ(progress::Step(prefs, &off, Setting::Ghost, 1), 1);
  EXPECT_EQ(progress::Read(prefs, &off, Setting::Ghost), 1);
}

TEST(Settings, TheEngineGetsWhatThePlayerChoseAndKeepsItsTierUntilThen) {
  testing_support::WorldHarness h;  // puts the engine's values back
  eng::MemoryPrefs prefs;
  eng::MapSettings shipped;
  shipped.Set("sound.engine", "0.5");
  eng::Tuning().renderTier = 1;  // as the console or a benchmark may set it
  prefs.SetInt("EffectsVolume", -1);
  prefs.SetInt("SteerSensitivity", 150);
  progress::ApplyToEngine(prefs, &shipped);
  EXPECT_EQ(eng::Tuning().renderTier, 1);
  EXPECT_FLOAT_EQ(eng::Tuning().steerResponse, 1.5f);
  EXPECT_FLOAT_EQ(eng::Tuning().music, 1.0f);
  EXPECT_FLOAT_EQ(eng::Tuning().effects, 0.0f);
  EXPECT_FLOAT_EQ(eng::Tuning().engine, 0.5f);
  EXPECT_EQ(eng::Tuning().language, "system") << "nothing shipped and nothing chosen";
  prefs.SetInt("GraphicsQuality", 2);
  shipped.Set("window.language", "Klingon");  // no language of ours: the table's default
  prefs.SetInt("LanguageChoice", 7);
  progress::ApplyToEngine(prefs, &shipped);
  EXPECT_EQ(eng::Tuning().renderTier, 0);
  EXPECT_EQ(eng::Tuning().language, "tr");
  prefs.SetInt("LanguageChoice", 0);
  progress::ApplyToEngine(prefs, &shipped);
  EXPECT_EQ(eng::Tuning().language, "system");
}

}  // namespace

// The shipped game: the panel shows the level the mixer is handed.
TEST(SettingsShipped, ThePanelShowsTheLevelsTheEnginePlays) {
  testing_support::TempDir dir;
  auto r = testing_support::RunScript(
      "scene 1\npress MainMenu.Setting_btn\nexpect get PlayerSettings.musicText.text == 45%\n"
      "expect get SoundSettings.music == 0.45\nexpect get PlayerSettings.effectsText.text == 80%\n"
      "expect get SoundSettings.effects == 0.8\nexpect get SoundSettings.engine == 0.5\n"
      "press PlayerSettings.Music 1\nexpect get SoundSettings.music == 0.6\n",
      dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
}
