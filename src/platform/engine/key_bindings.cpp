/*
 * Maps drive actions to keyboard keys and back, with all changes and lookups of the shared table
 * under one mutex. Key names are checked against a fixed list whose positions double as the codes
 * for saving. Rebinding from the window takes two steps: CaptureNext marks a slot as waiting, and
 * the next key given to OfferCaptured ends the wait and goes through Bind. Bind keeps each key in
 * a single slot, so ActionFor has one answer per key.
 */
#include "platform/engine/key_bindings.h"

namespace eng {

namespace {

struct Default {
  DriveAction action;
  const char* name;
  const char* keys[kKeysPerAction];
};

// Rows are looked up by position, so they must stand in DriveAction order; the assert below checks
// only their number. An empty key means the slot starts unbound.
constexpr Default kDefaults[] = {
    {.action = DriveAction::Throttle, .name = "Throttle", .keys = {"Up", "W"}},
    {.action = DriveAction::Brake, .name = "Brake", .keys = {"Down", "S"}},
    {.action = DriveAction::SteerLeft, .name = "Steer left", .keys = {"Left", "A"}},
    {.action = DriveAction::SteerRight, .name = "Steer right", .keys = {"Right", "D"}},
    {.action = DriveAction::Handbrake, .name = "Handbrake", .keys = {"Space", ""}},
    {.action = DriveAction::GearDrive, .name = "Gear: drive", .keys = {"E", ""}},
    {.action = DriveAction::GearNeutral, .name = "Gear: neutral", .keys = {"N", ""}},
    {.action = DriveAction::GearReverse, .name = "Gear: reverse", .keys = {"R", ""}},
};
static_assert(std::size(kDefaults) == kDriveActions);

std::vector<std::string_view> MakeNames() {
  // Saved codes are indexes here: new names go at the end only.
  static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // The returned views point into these strings, so they must outlive the call and stay put. All
  // are added before the first view is taken, because growing the vector would move them. KeyNames
  // runs this function once, through its own static.
  static std::vector<std::string> singles;
  for (char c : kLetters) singles.emplace_back(1, c);
  std::vector<std::string_view> n(singles.begin(), singles.end());
  for (const char* k : {"Up",        "Down",       "Left",     "Right",     "Space",    "Left Shift", "Right Shift",
                        "Left Ctrl", "Right Ctrl", "Left Alt", "Right Alt", "Tab",      "Backspace",  "Return",
                        "Keypad 0",  "Keypad 1",   "Keypad 2", "Keypad 3",  "Keypad 4", "Keypad 5",   "Keypad 6",
                        "Keypad 7",  "Keypad 8",   "Keypad 9", ",",         ".",        "/",          ";",
                        "'",         "[",          "]",        "-",         "="})
    n.emplace_back(k);
  return n;
}

}  // namespace

KeyBindings& KeyBindings::Get() {
  static KeyBindings k;
  return k;
}

KeyBindings::KeyBindings() { ResetToDefaults(); }

const char* KeyBindings::ActionName(DriveAction a) {
  int i = static_cast<int>(a);
  return i >= 0 && i < kDriveActions ? kDefaults[i].name : "";
}

const std::vector<std::string_view>& KeyBindings::KeyNames() {
  static const std::vector<std::string_view> names = MakeNames();
  return names;
}

int KeyBindings::CodeOf(std::string_view keyName) {
  const auto& n = KeyNames();
  // "A" is at index 0 and gets code 1, "0" follows the 26 letters with code 27, and "Up" gets code
  // 37. This leaves 0 free to mean no key.
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i] == keyName) return static_cast<int>(i) + 1;
  return 0;
}

std::string_view KeyBindings::NameOf(int code) {
  const auto& n = KeyNames();
  return code >= 1 && code <= static_cast<int>(n.size()) ? n[static_cast<size_t>(code - 1)] : std::string_view{};
}

std::string KeyBindings::Key(DriveAction a, int slot) const {
  int i = static_cast<int>(a);
  if (i < 0 || i >= kDriveActions || slot < 0 || slot >= kKeysPerAction) return {};
  std::lock_guard l(m_);
  return keys_[static_cast<size_t>(i)][static_cast<size_t>(slot)];
}

bool KeyBindings::Bind(DriveAction a, int slot, std::string_view keyName) {
  int i = static_cast<int>(a);
  if (i < 0 || i >= kDriveActions || slot < 0 || slot >= kKeysPerAction) return false;
  if (!keyName.empty() && !CodeOf(keyName)) return false;
  std::lock_guard l(m_);
  // The key is cleared wherever it is now, the target slot included, before it is written. From
  // the defaults, binding "W" to slot 0 of Brake leaves Throttle with "Up" alone and Brake with
  // "W" and "S".
  if (!keyName.empty())
    for (auto& action : keys_)
      for (auto& k : action)
        if (k == keyName) k.clear();
  keys_[static_cast<size_t>(i)][static_cast<size_t>(slot)] = std::string(keyName);
  return true;
}

void KeyBindings::ResetToDefaults() {
  std::lock_guard l(m_);
  for (int i = 0; i < kDriveActions; ++i)
    for (int s = 0; s < kKeysPerAction; ++s)
      keys_[static_cast<size_t>(i)][static_cast<size_t>(s)] = kDefaults[i].keys[s];
  // A reset also ends a capture that is still waiting, so the next key press cannot alter the
  // fresh defaults.
  captureAction_ = -1;
}

DriveAction KeyBindings::ActionFor(std::string_view keyName) const {
  // Unbound slots hold empty strings, so without this test an empty name would match the first of
  // them, Handbrake's second slot by default.
  if (keyName.empty()) return DriveAction::kCount;
  std::lock_guard l(m_);
  for (int i = 0; i < kDriveActions; ++i)
    for (const auto& k : keys_[static_cast<size_t>(i)])
      if (k == keyName) return static_cast<DriveAction>(i);
  return DriveAction::kCount;
}

void KeyBindings::CaptureNext(DriveAction a, int slot) {
  int i = static_cast<int>(a);
  if (i < 0 || i >= kDriveActions || slot < 0 || slot >= kKeysPerAction) return;
  std::lock_guard l(m_);
  // A second request replaces the one that was waiting; a request with a bad action or slot has
  // returned above and leaves it alone.
  captureAction_ = i;
  captureSlot_ = slot;
}

bool KeyBindings::capturing() const {
  std::lock_guard l(m_);
  return captureAction_ >= 0;
}

void KeyBindings::CancelCapture() {
  std::lock_guard l(m_);
  captureAction_ = -1;
}

bool KeyBindings::OfferCaptured(std::string_view keyName) {
  int a, s;
  {
    // The lock covers only taking the request. Bind locks the same non-recursive mutex, so calling
    // it inside this block would deadlock. Reading and clearing together means one key alone can
    // use up a request.
    std::lock_guard l(m_);
    if (captureAction_ < 0) return false;
    a = captureAction_;
    s = captureSlot_;
    captureAction_ = -1;
  }
  if (keyName == "Escape") return true;           // cancelled; the key is used up
  Bind(static_cast<DriveAction>(a), s, keyName);  // a key that cannot be bound leaves the slot as it was
  return true;
}

}  // namespace eng
