/*
 * Turns SDL's key, mouse, touch, pad and accelerometer input into driving controls, button presses
 * and menu moves. Event() takes one queued event at a time and sorts it by device, while Poll()
 * reads what is held at that moment: stick, triggers, handbrake and tilt. Both look at the widgets
 * on the screen to decide between menu and driving, and an ad that fills the screen comes before
 * either. The list of open pads is shared: Open() and Event() change it, Poll() reads it and the
 * destructor closes what is left.
 */
#include "platform/front/input/devices.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <string_view>

#include "platform/engine/key_bindings.h"
#include "platform/engine/platform.h"

namespace front {

namespace {

constexpr SDL_TouchID kSyntheticTouch = 4242;
// Share of an axis's full travel: a reading of 4000 of 32767 is about 0.12 and counts as zero.
constexpr float kDeadZone = 0.15f;
constexpr float kNavPush = 0.6f;  // how far the stick goes before a menu move

// The action of `layer` a pad button takes, or kCount.
eng::Action PadAction(std::string_view pad, eng::ActionLayer layer) {
  // An action's unused pad slot is an empty name, so without this check a button with no name
  // would match it.
  if (pad.empty()) return eng::Action::kCount;
  for (const eng::ActionInfo& i : eng::Actions())
    if (i.layer == layer && (pad == i.pads[0] || pad == i.pads[1])) return i.action;
  return eng::Action::kCount;
}

}  // namespace

// The widgets come as a function, not a list, so each event is judged by the buttons there at that
// moment.
Devices::Devices(eng::World& w, Input& in, AdOverlay& ads, MenuFocus& focus, WidgetsFn widgets)
    : world_(w), input_(in), ads_(ads), focus_(focus), widgets_(std::move(widgets)) {}

// Devices are closed before the subsystems they belong to, and a subsystem is quit here only if
// its own start succeeded.
Devices::~Devices() {
  for (auto* p : pads_) SDL_GameControllerClose(p);
  if (accel_) SDL_SensorClose(accel_);
  if (padsOn_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (sensorsOn_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

// Neither part is required: if pads or sensors fail to start, the other still works and the flag
// stays false.
void Devices::Open() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    padsOn_ = true;
    // The player's own pad mappings, beside SDL's built-in ones.
    const std::string db = eng::ConfigFolder() + "/gamecontrollerdb.txt";
    // With an error code, exists() reports trouble instead of throwing. A missing file passes
    // silently; a bad one is reported and the game goes on.
    std::error_code ec;
    if (std::filesystem::exists(db, ec) && SDL_GameControllerAddMappingsFromFile(db.c_str()) < 0)
      std::cerr << "parking: " << db << ": the pad mappings do not load: " << SDL_GetError() << "\n";
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_IsGameController(i))
        if (auto* p = SDL_GameControllerOpen(i)) pads_.push_back(p);
  }
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
    sensorsOn_ = true;
    // Stops at the first accelerometer that opens; one that fails to open leaves accel_ null and
    // the search continues.
    for (int i = 0; i < SDL_NumSensors() && !accel_; ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accel_ = SDL_SensorOpen(i);
  }
}

// Lets go of everything at once, for when the releases may not arrive as events. The loop relies
// on the driving actions being numbered from 0 to kDriveActions - 1.
void Devices::LetGo() {
  input_.FingersCancelled();
  for (int a = 0; a < eng::kDriveActions; ++a) input_.SetKey(static_cast<eng::Action>(a), false);
  input_.SetPad(0, 0, 0, false);
}

void Devices::Back() {
  if (ads_.fullScreen()) {
    ads_.Back();
    return;
  }
  if (auto* b = BackButton(widgets_())) b->Press();
}

// Kind is 0 for down, 1 for move, anything else for up. The ads are offered the finger first, and
// one they take does not reach the widgets.
void Devices::Pointer(int64_t id, int kind, float x, float y) {
  if (kind == 0) focus_.Hide();
  if (ads_.Finger(id, kind, x, y)) return;
  auto ws = widgets_();
  eng::World& shown = world_.shown();  // the world on the screen takes the fingers
  if (kind == 0) input_.FingerDown(shown, ws, id, x, y);
  else if (kind == 1) input_.FingerMove(shown, ws, id, x, y);
  else input_.FingerUp(shown, ws, id, x, y);
}

void Devices::KeyEvent(int scancode, bool down, bool repeat) {
  std::string_view name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
  auto& keys = eng::KeyBindings::Get();
  // Only a fresh press can be captured for a new binding; this comes first so that the captured
  // key does not also act.
  if (down && !repeat && keys.OfferCaptured(name)) return;
  eng::Action always = keys.ActionFor(name, eng::ActionLayer::Always);
  // Repeats and the release are swallowed too, so holding the key goes back once.
  if (always == eng::Action::Back) {
    if (down && !repeat) Back();
    return;
  }
  if (ads_.fullScreen()) return;
  auto ws = widgets_();
  // A key whose action a shown button names taps it, driving or not (a key
  // the player binds to driving leaves that action).
  if (auto* b = always == eng::Action::kCount ? nullptr : ActionButton(ws, eng::InfoOf(always).id)) {
    if (down && !repeat) b->Press();
    return;
  }
  eng::Action a = keys.ActionFor(name);
  bool driving = Driving(ws);
  // In menus the arrows move the focus and Enter presses; driving, they drive.
  if (!driving && down && MenuAction(keys.ActionFor(name, eng::ActionLayer::Menu), ws, repeat)) return;
  if (a == eng::Action::kCount) return;
  // Releases get here in menus as well, since MenuAction() is tried for presses only; a driving
  // key held while a menu opens is thus let go.
  input_.SetKey(a, down);
  if (!down || repeat) return;
  using A = eng::Action;
  if (a == A::GearDrive || a == A::GearNeutral || a == A::GearReverse) {
    // Positions along the selector: drive at 0, neutral in the middle, reverse at 1. The first
    // enabled selector takes the value.
    float v = a == A::GearDrive ? 0.0f : a == A::GearNeutral ? 0.5f : 1.0f;
    for (const Widget& wd : ws)
      if (auto* g = wd.object->Get<eng::GearSelector>(); g && g->enabled()) {
        g->SetValue(v);
        break;
      }
  }
}

// True means the key is used up, even when a repeated press does nothing; otherwise a held Enter
// could go on to a driving action.
bool Devices::MenuAction(eng::Action a, const std::vector<Widget>& ws, bool repeat) {
  switch (a) {
    case eng::Action::MenuUp: focus_.Move(ws, Nav::Up); return true;
    case eng::Action::MenuDown: focus_.Move(ws, Nav::Down); return true;
    case eng::Action::MenuLeft: focus_.Move(ws, Nav::Left); return true;
    case eng::Action::MenuRight: focus_.Move(ws, Nav::Right); return true;
    case eng::Action::MenuPress:
      if (!repeat) focus_.Press(ws);
      return true;
    default: return false;
  }
}

void Devices::PadButton(int button, bool down) {
  if (!down) return;
  // Pad buttons are matched by SDL's names, the same ones Poll() looks up. An unknown button has
  // none and ends up as no action.
  const char* named = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
  std::string_view pad = named ? named : "";
  eng::Action always = PadAction(pad, eng::ActionLayer::Always);
  if (always == eng::Action::Back) {
    Back();
    return;
  }
  if (ads_.fullScreen()) return;
  auto ws = widgets_();
  if (auto* b = always == eng::Action::kCount ? nullptr : ActionButton(ws, eng::InfoOf(always).id)) {
    b->Press();
    return;
  }
  if (Driving(ws)) return;  // A is the handbrake while driving (read in Poll)
  MenuAction(PadAction(pad, eng::ActionLayer::Menu), ws, false);
}

void Devices::Event(const SDL_Event& e, int w, int h, const std::function<void(float&, float&)>& toDrawable) {
  input_.SetScreen(w, h);
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: KeyEvent(e.key.keysym.scancode, e.type == SDL_KEYDOWN, e.key.repeat != 0); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: PadButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The touch device sits above the low 8 bits, so equal finger numbers on two devices stay
      // apart: finger 3 of touch 4242 becomes 4242 * 256 + 3 = 1085955.
      int64_t id = e.tfinger.fingerId + (e.tfinger.touchId << 8);
      Pointer(id, e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERMOTION ? 1 : 2, e.tfinger.x * w, e.tfinger.y * h);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      // Mouse events that SDL makes out of touches are dropped, or one touch would count as two
      // fingers.
      if (e.type == SDL_MOUSEMOTION ? e.motion.which == SDL_TOUCH_MOUSEID : e.button.which == SDL_TOUCH_MOUSEID) break;
      float x = static_cast<float>(e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x);
      float y = static_cast<float>(e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y);
      // Mouse positions are in window pixels and need converting; finger positions are fractions
      // from 0 to 1, already scaled by the drawable size.
      toDrawable(x, y);
      if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        mouseDown_ = true;
        Pointer(kMouseFinger, 0, x, y);
      } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
        mouseDown_ = false;
        // The mouse acts as a finger only between a left press and its release, so plain hovering
        // sends nothing.
        Pointer(kMouseFinger, 2, x, y);
      } else if (e.type == SDL_MOUSEMOTION && mouseDown_) {
        Pointer(kMouseFinger, 1, x, y);
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, but in the removal event below it is an instance id, hence
      // the different lookup.
      if (auto* p = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(p);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      std::erase_if(pads_, [&](SDL_GameController* p) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) != e.cdevice.which) return false;
        SDL_GameControllerClose(p);
        return true;
      });
      break;
    default: break;
  }
}

void Devices::Poll() {
  if (accel_) {
    float d[3] = {};
    // A reading of -3 gives a tilt of 0.5; from 6 either way the tilt is full.
    if (SDL_SensorGetData(accel_, d, 3) == 0) input_.SetTilt(std::clamp(-d[0] / 6.0f, -1.0f, 1.0f));
  }
  if (pads_.empty() || ads_.fullScreen()) return;
  // Each axis at its strongest over the pads; each action its half of it.
  std::map<std::string_view, float> axes;
  bool held[eng::kActions] = {};
  for (auto* p : pads_)
    for (const eng::ActionInfo& i : eng::Actions()) {
      if (*i.axis) {
        float v = SDL_GameControllerGetAxis(p, SDL_GameControllerGetAxisFromString(i.axis)) / 32767.0f;
        // Done for each pad before they are compared, so a resting stick's drift does not count.
        // With pads at 0.3 and -0.8, the axis becomes -0.8.
        if (std::fabs(v) < kDeadZone) v = 0;
        float& a = axes[i.axis];
        if (std::fabs(v) > std::fabs(a)) a = v;
      }
      for (const char* b : i.pads)
        if (*b && SDL_GameControllerGetButton(p, SDL_GameControllerGetButtonFromString(b)))
          held[static_cast<int>(i.action)] = true;
    }
  auto value = [&](eng::Action a) {
    const eng::ActionInfo& i = eng::InfoOf(a);
    // Splits a shared axis in two: at -0.8, an action with sign -1 gets 0.8 and its opposite with
    // sign 1 gets 0.
    return *i.axis ? std::max(0.0f, axes[i.axis] * i.axisSign) : 0.0f;
  };
  auto ws = widgets_();
  if (!Driving(ws)) {
    // The stick moves the focus once per push past the dead zone.
    auto push = [&](float v, float& was, eng::Action neg, eng::Action pos) {
      // Readings of 0.7, 0.65 and 0.7 make one move; the stick must come back to 0.6 or less, or
      // cross to the other side, to make another.
      int dir = v > kNavPush ? 1 : v < -kNavPush ? -1 : 0;
      int before = was > 0 ? 1 : was < 0 ? -1 : 0;
      if (dir != 0 && dir != before) MenuAction(dir > 0 ? pos : neg, ws, false);
      was = static_cast<float>(dir);
    };
    using A = eng::Action;
    push(value(A::MenuRight) - value(A::MenuLeft), navHeld_[0], A::MenuLeft, A::MenuRight);
    push(value(A::MenuDown) - value(A::MenuUp), navHeld_[1], A::MenuUp, A::MenuDown);
    // Zeroes the driving controls, so a trigger held in a menu does not drive the car.
    input_.SetPad(0, 0, 0, false);
    return;
  }
  using A = eng::Action;
  input_.SetPad(value(A::SteerRight) - value(A::SteerLeft), value(A::Throttle), value(A::Brake),
                held[static_cast<int>(A::Handbrake)]);
}

// Synthetic events go through SDL's queue, as the device's own would.
void PushSyntheticFinger(int64_t finger, int kind, float x, float y, int w, int h) {
  SDL_Event e{};
  e.type = kind == 0 ? SDL_FINGERDOWN : kind == 1 ? SDL_FINGERMOTION : SDL_FINGERUP;
  e.tfinger.touchId = kSyntheticTouch;
  e.tfinger.fingerId = finger;
  // SDL carries finger positions as fractions, and Event() multiplies them back: 640 of 1280
  // travels as 0.5. A zero size gives 0 instead of a division by zero.
  e.tfinger.x = w > 0 ? x / w : 0;
  e.tfinger.y = h > 0 ? y / h : 0;
  e.tfinger.pressure = 1;
  e.tfinger.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
}

}  // namespace front
