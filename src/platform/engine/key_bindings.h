#pragma once
// Every action a player takes with keys or a game pad, one row each in one
// table: its name in scene data, its label, its keys (the player rebinds the
// driving ones; the settings store them by the small stable codes below), its
// pad buttons and the pad axis that drives it. An engine setting the game
// fills from its own saved choices and the window reads. Keys are named as on
// the keyboard ("W", "Up", "Space", "Left Shift"), pad buttons and axes as
// SDL's game controller names them ("a", "dpup", "leftx", "righttrigger").
#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Driving actions come first, in the order the saved settings number them.
enum class Action {
  Throttle,
  Brake,
  SteerLeft,
  SteerRight,
  Handbrake,
  GearDrive,
  GearNeutral,
  GearReverse,
  MenuUp,
  MenuDown,
  MenuLeft,
  MenuRight,
  MenuPress,
  Back,
  CameraView,
  kCount
};
using DriveAction = Action;
constexpr int kDriveActions = static_cast<int>(Action::GearReverse) + 1;
constexpr int kActions = static_cast<int>(Action::kCount);
constexpr int kKeysPerAction = 2;

// Where an action's keys and buttons count. Driving: while the car is driven
// (its keys are the player's). Menu: on screens without driving controls,
// where the arrows move the focus. Always: on every screen; a shown button
// that names the action takes it.
enum class ActionLayer { Driving, Menu, Always };

struct ActionInfo {
  Action action;
  const char* id;     // as scene data names it: a button's "action": "camera_view"
  const char* label;  // as the settings panel shows it
  ActionLayer layer;
  const char* keys[kKeysPerAction];  // the defaults; "" for none
  const char* pads[2];               // pad buttons; "" for none
  const char* axis;                  // a pad axis, or ""
  float axisSign;                    // the half of the axis that drives it: +1 or -1
};

// The table, in Action order.
const std::vector<ActionInfo>& Actions();
const ActionInfo& InfoOf(Action a);
// The action a scene names, or kCount.
Action ActionNamed(std::string_view id);

class KeyBindings {
 public:
  // The process-wide one the window reads.
  static KeyBindings& Get();
  KeyBindings();

  static const char* ActionName(Action a);  // the label: "Throttle", "Steer left", ...
  // Every key name that can be bound, in code order (code = index + 1; 0 is none).
  static const std::vector<std::string_view>& KeyNames();
  static int CodeOf(std::string_view keyName);  // 0 for a name not in the list
  static std::string_view NameOf(int code);     // empty for 0 or an unknown code

  std::string Key(Action a, int slot) const;  // empty when unbound
  // False (nothing changes) for an unknown key name or slot; an empty name
  // unbinds. A key bound elsewhere outside the menus moves here: one key, one
  // action (the menus are other screens, where the arrows keep moving the focus).
  bool Bind(Action a, int slot, std::string_view keyName);
  void ResetToDefaults();
  // The action of `layer` a key takes, or kCount.
  Action ActionFor(std::string_view keyName, ActionLayer layer = ActionLayer::Driving) const;

  // The next key pressed in the window binds this driving slot (a settings
  // panel's "press a key"); Escape cancels. capturing() is false again once done.
  void CaptureNext(Action a, int slot);
  bool capturing() const;
  void CancelCapture();
  // Called by the window with the key it saw; true when a capture took it.
  bool OfferCaptured(std::string_view keyName);

 private:
  mutable std::mutex m_;
  std::array<std::array<std::string, kKeysPerAction>, kActions> keys_;
  int captureAction_ = -1, captureSlot_ = 0;
};

}  // namespace eng
