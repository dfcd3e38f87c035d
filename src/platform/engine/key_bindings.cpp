/*
 * Turns key names into actions and saved codes through constant tables and one changeable set of
 * key slots. A row number in kTable doubles as the Action value, so methods index the table and
 * keys_ with the same number. The slots start as copies of the table's default keys, Bind rewrites
 * them and ActionFor searches them. A rebind from a settings panel goes through CaptureNext, which
 * arms one slot, and OfferCaptured, which disarms it and hands the key to Bind. One mutex guards
 * both the slots and the armed capture.
 */
#include "platform/engine/key_bindings.h"

#include <iterator>

#include "platform/engine/catalogue.h"

namespace eng {

namespace {

using L = ActionLayer;

// Rows must stand in Action order: InfoOf, ActionName and Bind go from an action to its row by
// number, and ActionFor casts a row number back, none of them reading the action field.
constexpr ActionInfo kTable[] = {
    {Action::Throttle, "throttle", N_("Throttle"), L::Driving, {"Up", "W"}, {"", ""}, "righttrigger", 1},
    {Action::Brake, "brake", N_("Brake"), L::Driving, {"Down", "S"}, {"", ""}, "lefttrigger", 1},
    {Action::SteerLeft, "steer_left", N_("Steer left"), L::Driving, {"Left", "A"}, {"", ""}, "leftx", -1},
    {Action::SteerRight, "steer_right", N_("Steer right"), L::Driving, {"Right", "D"}, {"", ""}, "leftx", 1},
    {Action::Handbrake, "handbrake", N_("Handbrake"), L::Driving, {"Space", ""}, {"a", ""}, "", 0},
    {Action::GearDrive, "gear_drive", N_("Gear: drive"), L::Driving, {"E", ""}, {"", ""}, "", 0},
    {Action::GearNeutral, "gear_neutral", N_("Gear: neutral"), L::Driving, {"N", ""}, {"", ""}, "", 0},
    {Action::GearReverse, "gear_reverse", N_("Gear: reverse"), L::Driving, {"R", ""}, {"", ""}, "", 0},
    {Action::MenuUp, "menu_up", N_("Menu: up"), L::Menu, {"Up", ""}, {"dpup", ""}, "lefty", -1},
    {Action::MenuDown, "menu_down", N_("Menu: down"), L::Menu, {"Down", ""}, {"dpdown", ""}, "lefty", 1},
    {Action::MenuLeft, "menu_left", N_("Menu: left"), L::Menu, {"Left", ""}, {"dpleft", ""}, "leftx", -1},
    {Action::MenuRight, "menu_right", N_("Menu: right"), L::Menu, {"Right", ""}, {"dpright", ""}, "leftx", 1},
    {Action::MenuPress, "menu_press", N_("Menu: press"), L::Menu, {"Return", "Keypad Enter"}, {"a", ""}, "", 0},
    // Escape, a phone's back key, a pad's B and Start (which pauses a level,
    // whose pause button is its way back, and resumes it).
    {Action::Back, "back", N_("Back"), L::Always, {"Escape", "AC Back"}, {"b", "start"}, "", 0},
    {Action::CameraView, "camera_view", N_("Camera view"), L::Always, {"C", ""}, {"y", ""}, "", 0},
};
// The array takes its length from its rows, so an Action added without a row stops the build here.
// Only the count is compared; the order has to be kept by hand.
static_assert(std::size(kTable) == kActions);

std::vector<std::string_view> MakeNames() {
  // Saved codes are indexes here: new names go at the end only.
  static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Static because the returned views point into these strings. KeyNames calls this function once;
  // a second call would append again and could move the strings under views already handed out.
  static std::vector<std::string> singles;
  for (char c : kLetters) singles.emplace_back(1, c);
  // Views are taken only after the last letter is added, since a growing vector moves its strings.
  std::vector<std::string_view> n(singles.begin(), singles.end());
  // Codes follow on from the 36 single characters: "A" is 1, "0" is 27, "9" is 36 and "Up" is 37.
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

const std::vector<ActionInfo>& Actions() {
  static const std::vector<ActionInfo> all(std::begin(kTable), std::end(kTable));
  return all;
}

// Throws std::out_of_range for kCount, which is what ActionNamed returns for an unknown id, so
// test that result first.
const ActionInfo& InfoOf(Action a) { return Actions().at(static_cast<size_t>(a)); }

Action ActionNamed(std::string_view id) {
  for (const ActionInfo& i : kTable)
    if (id == i.id) return i.action;
  return Action::kCount;
}

const char* KeyBindings::ActionName(Action a) {
  int i = static_cast<int>(a);
  return i >= 0 && i < kActions ? kTable[static_cast<size_t>(i)].label : "";
}

const std::vector<std::string_view>& KeyBindings::KeyNames() {
  static const std::vector<std::string_view> names = MakeNames();
  return names;
}

int KeyBindings::CodeOf(std::string_view keyName) {
  const auto& n = KeyNames();
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i] == keyName) return static_cast<int>(i) + 1;
  return 0;
}

std::string_view KeyBindings::NameOf(int code) {
  const auto& n = KeyNames();
  return code >= 1 && code <= static_cast<int>(n.size()) ? n[static_cast<size_t>(code - 1)] : std::string_view{};
}

// Returns a copy, because another thread may rebind the slot once the lock is released.
std::string KeyBindings::Key(Action a, int slot) const {
  int i = static_cast<int>(a);
  if (i < 0 || i >= kActions || slot < 0 || slot >= kKeysPerAction) return {};
  std::lock_guard l(m_);
  return keys_[static_cast<size_t>(i)][static_cast<size_t>(slot)];
}

// Driving and Always actions share one pool of keys, Menu actions have their own. With the
// defaults, binding "W" to Brake slot 0 empties Throttle's slot 1 and replaces Brake's "Down";
// binding "Up" to Brake leaves MenuUp alone.
bool KeyBindings::Bind(Action a, int slot, std::string_view keyName) {
  int i = static_cast<int>(a);
  if (i < 0 || i >= kActions || slot < 0 || slot >= kKeysPerAction) return false;
  if (!keyName.empty() && !CodeOf(keyName)) return false;
  bool menu = kTable[static_cast<size_t>(i)].layer == ActionLayer::Menu;
  std::lock_guard l(m_);
  // Clearing comes before the write below, or the loop would wipe the new key too. It also empties
  // this action's other slot if that held the same key.
  if (!keyName.empty())
    for (size_t j = 0; j < keys_.size(); ++j)
      if ((kTable[j].layer == ActionLayer::Menu) == menu)
        for (auto& k : keys_[j])
          if (k == keyName) k.clear();
  keys_[static_cast<size_t>(i)][static_cast<size_t>(slot)] = std::string(keyName);
  return true;
}

// Copies past Bind's name check, so defaults that have no code, such as "Escape" and "AC Back",
// are kept. An armed capture is dropped as well.
void KeyBindings::ResetToDefaults() {
  std::lock_guard l(m_);
  for (size_t i = 0; i < keys_.size(); ++i)
    for (size_t s = 0; s < kKeysPerAction; ++s) keys_[i][s] = kTable[i].keys[s];
  captureAction_ = -1;
}

Action KeyBindings::ActionFor(std::string_view keyName, ActionLayer layer) const {
  // Unbound slots hold empty strings, so an empty name would otherwise match the first of them.
  if (keyName.empty()) return Action::kCount;
  std::lock_guard l(m_);
  for (size_t i = 0; i < keys_.size(); ++i)
    if (kTable[i].layer == layer)
      for (const auto& k : keys_[i])
        if (k == keyName) return static_cast<Action>(i);
  return Action::kCount;
}

// A menu action or a bad slot is ignored and leaves an earlier capture armed; a valid call
// replaces it.
void KeyBindings::CaptureNext(Action a, int slot) {
  int i = static_cast<int>(a);
  if (i < 0 || i >= kDriveActions || slot < 0 || slot >= kKeysPerAction) return;
  std::lock_guard l(m_);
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
    // The capture is copied out and disarmed in this inner scope so that the lock is released
    // before Bind, which takes the same non-recursive mutex.
    std::lock_guard l(m_);
    if (captureAction_ < 0) return false;
    a = captureAction_;
    s = captureSlot_;
    captureAction_ = -1;
  }
  if (keyName == "Escape") return true;      // cancelled; the key is used up
  Bind(static_cast<Action>(a), s, keyName);  // a key that cannot be bound leaves the slot as it was
  return true;
}

}  // namespace eng
