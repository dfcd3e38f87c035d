// The settings panel: each choice is stored, survives a restart, and reaches
// what it sets (the level's controls, the renderer's tier, the steering, the keys).
#include <gtest/gtest.h>

#include "platform/engine/components.h"
#include "platform/engine/key_bindings.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

// One run makes the choices and a second, sharing its directory, reads them back. The second looks
// at the labels, the stored numbers and the objects that use them, since a label alone could be
// right while the game ignores the choice.
TEST(PlayerSettings, ChoicesAreKeptAcrossARestartAndReachTheGame) {
  testing_support::TempDir dir;
  // Quality is stepped down from AUTO first to show that the list stops at its end and does not
  // wrap, then up to LOW. Music is pressed eleven times to bring it down to OFF. Ghost is stored
  // inverted: the preference at 1 means that it is off.
  auto first = testing_support::RunScript(R"(scene 1
press MainMenu.Setting_btn
press PlayerSettings.Scheme -1
expect get PlayerSettings.schemeText.text == TILT
press PlayerSettings.Steering 1
press PlayerSettings.Steering 1
expect get PlayerSettings.steeringText.text == 150%
expect get PlayerSettings.qualityText.text == AUTO
press PlayerSettings.Quality -1
expect get PlayerSettings.qualityText.text == AUTO
press PlayerSettings.Quality 1
expect get PlayerSettings.qualityText.text == LOW
press PlayerSettings.Effects -1
press PlayerSettings.Music -1
press PlayerSettings.Music -1
press PlayerSettings.Music -1
press PlayerSettings.Music -1
press PlayerSettings.Music -1
press PlayerSettings.Music -1
press PlayerSettings.Music -1
press PlayerSettings.Music -1
press PlayerSettings.Music -1
press PlayerSettings.Music -1
press PlayerSettings.Music -1
expect get PlayerSettings.musicText.text == OFF
expect get PlayerSettings.ghostText.text == ON
press PlayerSettings.Ghost 1
expect get PlayerSettings.ghostText.text == OFF
expect pref Ghost == 1
)",
                                          dir.path());
  // Stops here on failure, as the second run would only report missing choices.
  ASSERT_EQ(first.status, 0) << first.err;
  // A new run reads them back, and a level starts on the chosen controls.
  auto second = testing_support::RunScript(R"(scene 1
press MainMenu.Setting_btn
expect get PlayerSettings.schemeText.text == TILT
expect get PlayerSettings.steeringText.text == 150%
expect get PlayerSettings.qualityText.text == LOW
expect get PlayerSettings.musicText.text == OFF
expect get PlayerSettings.ghostText.text == OFF
expect pref MusicVolume == -1
expect pref EffectsVolume == 70
expect get RenderSettings.quality == 0
expect pref GraphicsQuality == 2
expect get VehicleSettings.steerResponse == 1.5
set MainMenu.LevelNo 1
scene 3
step 2
expect get MobileControls.scheme == 1
)",
                                           dir.path());
  // The stored numbers are not the ones in use: LOW is kept as 2 in GraphicsQuality but sets the
  // renderer's quality to 0, and music at OFF is kept as -1. The 150% on the label arrives as a
  // steering response of 1.5, and TILT as control scheme 1.
  EXPECT_EQ(second.status, 0) << second.err;
}

// The counterpart of the test above: with nothing stored the level must come up on scheme 2, not
// on scheme 1, which is tilt.
TEST(PlayerSettings, WithoutAChoiceALevelStartsOnTheSteeringWheel) {
  testing_support::WorldHarness h;
  h.Run("set MainMenu.LevelNo 1\nscene 3\nstep 2\nexpect get MobileControls.scheme == 2");
}

// Follows a key from capture to storage, through a simulated restart, and back to the defaults.
// The bindings are one object shared by the process, so the test resets them at both ends to stay
// independent of other tests.
TEST(PlayerSettings, ARebuiltKeyDrivesAndIsKeptUntilTheDefaultsComeBack) {
  testing_support::WorldHarness h;
  auto& keys = eng::KeyBindings::Get();
  keys.ResetToDefaults();
  h.Run(
      "scene 1\npress MainMenu.Setting_btn\npress PlayerSettings.OpenKeys\nexpect active Keys Panel == 1\n"
      "press PlayerSettings.RebindKey 0\nexpect get PlayerSettings.keyTexts[0].text == press a key");
  // The panel must be waiting for a key, otherwise the one offered next would not be taken as a
  // binding.
  ASSERT_TRUE(keys.capturing());
  EXPECT_TRUE(keys.OfferCaptured("I"));  // what the window does with the next key
  h.Run("step\nexpect get PlayerSettings.keyTexts[0].text == Throttle: I / W");
  EXPECT_EQ(h.prefs.GetInt("DriveKey0_0"), eng::KeyBindings::CodeOf("I"));
  // The next start of the game binds it again.
  keys.ResetToDefaults();
  h.Run("scene 1");
  EXPECT_EQ(keys.ActionFor("I"), eng::DriveAction::Throttle);
  // kCount is the answer for a key bound to no action: the replaced Up must not drive any more.
  EXPECT_EQ(keys.ActionFor("Up"), eng::DriveAction::kCount);
  h.Run(
      "press MainMenu.Setting_btn\npress PlayerSettings.OpenKeys\npress PlayerSettings.ResetKeys\n"
      "press PlayerSettings.CloseKeys\nexpect active Keys Panel == 0");
  EXPECT_EQ(keys.ActionFor("Up"), eng::DriveAction::Throttle);
  h.Run("scene 1");
  EXPECT_EQ(keys.ActionFor("I"), eng::DriveAction::kCount);
  keys.ResetToDefaults();
}

}  // namespace
