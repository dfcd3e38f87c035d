#pragma once
// Which keyboard keys drive the car: an engine setting the game fills from its
// own saved choices and the window reads. Each action has two keys (the
// arrows and the letters by default); keys are named as on the keyboard
// ("W", "Up", "Space", "Left Shift"), and each name has a small stable code
// for saving as a number.
#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class DriveAction {
  Throttle,
  Brake,
  SteerLeft,
  SteerRight,
  Handbrake,
  GearDrive,
  GearNeutral,
  GearReverse,
  kCount
};
constexpr int kDriveActions = static_cast<int>(DriveAction::kCount);
constexpr int kKeysPerAction = 2;

class KeyBindings {
 public:
  // The process-wide one the window reads.
  static KeyBindings& Get();
  KeyBindings();

  static const char* ActionName(DriveAction a);  // "Throttle", "Steer left", ...
  // Every key name that can be bound, in code order (code = index + 1; 0 is none).
  static const std::vector<std::string_view>& KeyNames();
  static int CodeOf(std::string_view keyName);  // 0 for a name not in the list
  static std::string_view NameOf(int code);     // empty for 0 or an unknown code

  std::string Key(DriveAction a, int slot) const;  // empty when unbound
  // False (nothing changes) for an unknown key name or slot; an empty name
  // unbinds. A key bound elsewhere moves here: one key, one action.
  bool Bind(DriveAction a, int slot, std::string_view keyName);
  void ResetToDefaults();
  // The action a key drives, or kCount.
  DriveAction ActionFor(std::string_view keyName) const;

  // The next key pressed in the window binds this slot (a settings panel's
  // "press a key"); Escape cancels. capturing() is false again once done.
  void CaptureNext(DriveAction a, int slot);
  bool capturing() const;
  void CancelCapture();
  // Called by the window with the key it saw; true when a capture took it.
  bool OfferCaptured(std::string_view keyName);

 private:
  mutable std::mutex m_;
  std::array<std::array<std::string, kKeysPerAction>, kDriveActions> keys_;
  int captureAction_ = -1, captureSlot_ = 0;
};

}  // namespace eng
