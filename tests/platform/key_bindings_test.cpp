// The driving keys as the settings panel changes them: one key drives one
// action, names that are no key are refused, a capture takes the next key
// (Escape cancels it), and saved codes map back to the same names.
#include "platform/engine/key_bindings.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace {

using eng::DriveAction;
using eng::KeyBindings;

TEST(KeyBindings, RebindingMovesAKeyRefusesNonKeysAndCapturesTheNextKey) {
  KeyBindings k;
  EXPECT_EQ(k.ActionFor("W"), DriveAction::Throttle);
  EXPECT_EQ(k.ActionFor("Up"), DriveAction::Throttle);
  EXPECT_EQ(k.ActionFor("Space"), DriveAction::Handbrake);

  // W taken for the brake leaves the throttle with the arrow only.
  ASSERT_TRUE(k.Bind(DriveAction::Brake, 1, "W"));
  EXPECT_EQ(k.ActionFor("W"), DriveAction::Brake);
  EXPECT_EQ(k.Key(DriveAction::Throttle, 1), "");
  EXPECT_EQ(k.ActionFor("S"), DriveAction::kCount) << "the brake's old key still drives";

  const struct {
    DriveAction a;
    int slot;
    const char* key;
  } refused[] = {{DriveAction::Throttle, 0, "Nope"},
                 {DriveAction::Throttle, 2, "I"},
                 {DriveAction::kCount, 0, "I"},
                 {DriveAction::Throttle, -1, "I"}};
  for (const auto& r : refused) {
    EXPECT_FALSE(k.Bind(r.a, r.slot, r.key)) << r.key << " " << r.slot;
    EXPECT_EQ(k.Key(DriveAction::Throttle, 0), "Up");
  }
  EXPECT_TRUE(k.Bind(DriveAction::Handbrake, 0, "")) << "an empty name unbinds";
  EXPECT_EQ(k.ActionFor("Space"), DriveAction::kCount);

  EXPECT_FALSE(k.OfferCaptured("I")) << "no capture asked for";
  k.CaptureNext(DriveAction::Handbrake, 0);
  EXPECT_TRUE(k.capturing());
  EXPECT_TRUE(k.OfferCaptured("Left Shift"));
  EXPECT_FALSE(k.capturing());
  EXPECT_EQ(k.ActionFor("Left Shift"), DriveAction::Handbrake);
  k.CaptureNext(DriveAction::Handbrake, 0);
  EXPECT_TRUE(k.OfferCaptured("Escape")) << "Escape ends the capture";
  EXPECT_EQ(k.Key(DriveAction::Handbrake, 0), "Left Shift") << "and changes nothing";

  k.ResetToDefaults();
  EXPECT_EQ(k.ActionFor("S"), DriveAction::Brake);
  EXPECT_EQ(k.ActionFor("Space"), DriveAction::Handbrake);
}

TEST(KeyBindings, SavedCodesNameTheSameKeys) {
  for (const char* name : {"A", "Z", "0", "9", "Up", "Space", "Left Shift", "Keypad 5", "="}) {
    int code = KeyBindings::CodeOf(name);
    EXPECT_GT(code, 0) << name;
    EXPECT_EQ(KeyBindings::NameOf(code), name);
  }
  EXPECT_EQ(KeyBindings::CodeOf("Escape"), 0) << "Escape is the way back, never a driving key";
  EXPECT_EQ(KeyBindings::NameOf(0), "");
  EXPECT_EQ(KeyBindings::NameOf(100000), "");
  // Codes are kept in saves: the first letters and arrows stay where they are.
  EXPECT_EQ(KeyBindings::CodeOf("A"), 1);
  EXPECT_EQ(KeyBindings::CodeOf("Up"), 37);
}

// One table of actions: rows in their enum's order under names scene data can
// use, and the menus keep their keys when a driving action takes one.
TEST(KeyBindings, TheActionTableHasOneRowPerActionAndMenusKeepTheirKeys) {
  std::set<std::string_view> ids;
  for (int i = 0; i < eng::kActions; ++i) {
    const eng::ActionInfo& row = eng::InfoOf(static_cast<eng::Action>(i));
    EXPECT_EQ(static_cast<int>(row.action), i) << row.id;
    EXPECT_TRUE(ids.insert(row.id).second) << row.id << " twice";
    EXPECT_EQ(eng::ActionNamed(row.id), row.action);
  }
  EXPECT_EQ(eng::ActionNamed("camera view"), eng::Action::kCount);

  KeyBindings k;
  EXPECT_EQ(k.ActionFor("Up", eng::ActionLayer::Menu), eng::Action::MenuUp);
  EXPECT_EQ(k.ActionFor("C", eng::ActionLayer::Always), eng::Action::CameraView);
  ASSERT_TRUE(k.Bind(DriveAction::Handbrake, 1, "Up"));
  ASSERT_TRUE(k.Bind(DriveAction::Handbrake, 0, "C"));
  EXPECT_EQ(k.ActionFor("Up"), DriveAction::Handbrake);
  EXPECT_EQ(k.ActionFor("Up", eng::ActionLayer::Menu), eng::Action::MenuUp) << "the menus lost their arrow";
  EXPECT_EQ(k.ActionFor("C", eng::ActionLayer::Always), eng::Action::kCount) << "C drives and views";
}

}  // namespace
