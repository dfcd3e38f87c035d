#include "platform/front/input/devices.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/key_bindings.h"

namespace front {

namespace {

constexpr SDL_TouchID kSyntheticTouch = 4242;
constexpr float kDeadZone = 0.15f;
constexpr float kNavPush = 0.6f;  // how far the stick goes before a menu move

Key KeyOf(eng::DriveAction a) {
  switch (a) {
    case eng::DriveAction::Throttle: return Key::Up;
    case eng::DriveAction::Brake: return Key::Down;
    case eng::DriveAction::SteerLeft: return Key::Left;
    case eng::DriveAction::SteerRight: return Key::Right;
    case eng::DriveAction::Handbrake: return Key::Handbrake;
    case eng::DriveAction::GearDrive: return Key::GearDrive;
    case eng::DriveAction::GearNeutral: return Key::GearNeutral;
    case eng::DriveAction::GearReverse: return Key::GearReverse;
    default: return Key::Count;
  }
}

}  // namespace

Devices::Devices(eng::World& w, Input& in, AdOverlay& ads, MenuFocus& focus, WidgetsFn widgets)
    : world_(w), input_(in), ads_(ads), focus_(focus), widgets_(std::move(widgets)) {}

Devices::~Devices() {
  for (auto* p : pads_) SDL_GameControllerClose(p);
  if (accel_) SDL_SensorClose(accel_);
  if (padsOn_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (sensorsOn_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

void Devices::Open() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    padsOn_ = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_IsGameController(i))
        if (auto* p = SDL_GameControllerOpen(i)) pads_.push_back(p);
  }
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
    sensorsOn_ = true;
    for (int i = 0; i < SDL_NumSensors() && !accel_; ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accel_ = SDL_SensorOpen(i);
  }
}

void Devices::LetGo() {
  input_.FingersCancelled();
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) input_.SetKey(static_cast<Key>(k), false);
  input_.SetPad(0, 0, 0, false);
}

void Devices::Back() {
  if (ads_.fullScreen()) {
    ads_.Back();
    return;
  }
  if (auto* b = BackButton(widgets_())) b->Press();
}

void Devices::Pointer(int64_t id, int kind, float x, float y) {
  if (kind == 0) focus_.Hide();
  if (ads_.Finger(id, kind, x, y)) return;
  auto ws = widgets_();
  if (kind == 0) input_.FingerDown(world_, ws, id, x, y);
  else if (kind == 1) input_.FingerMove(world_, ws, id, x, y);
  else input_.FingerUp(world_, ws, id, x, y);
}

void Devices::KeyEvent(int scancode, bool down, bool repeat) {
  auto sc = static_cast<SDL_Scancode>(scancode);
  std::string_view name = SDL_GetScancodeName(sc);
  if (down && !repeat && eng::KeyBindings::Get().OfferCaptured(name)) return;
  bool escape = sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK;
  if (escape) {
    if (down && !repeat) Back();
    return;
  }
  if (ads_.fullScreen()) return;
  auto ws = widgets_();
  // A key the scene gave a shown button taps it, driving or not, unless the
  // player bound that key to driving.
  eng::DriveAction a = eng::KeyBindings::Get().ActionFor(name);
  if (auto* b = KeyOf(a) == Key::Count ? HotkeyButton(ws, name, {}) : nullptr) {
    if (down && !repeat) b->Press();
    return;
  }
  bool driving = Driving(ws);
  // In menus the arrows move the focus and Enter presses; driving, they drive.
  if (!driving && down) {
    Nav d;
    bool nav = true;
    switch (sc) {
      case SDL_SCANCODE_UP: d = Nav::Up; break;
      case SDL_SCANCODE_DOWN: d = Nav::Down; break;
      case SDL_SCANCODE_LEFT: d = Nav::Left; break;
      case SDL_SCANCODE_RIGHT: d = Nav::Right; break;
      default: nav = false; break;
    }
    if (nav) {
      focus_.Move(ws, d);
      return;
    }
    if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) {
      if (!repeat) focus_.Press(ws);
      return;
    }
  }
  Key k = KeyOf(a);
  if (k == Key::Count) return;
  input_.SetKey(k, down);
  if (!down || repeat) return;
  if (k == Key::GearDrive || k == Key::GearNeutral || k == Key::GearReverse) {
    float v = k == Key::GearDrive ? 0.0f : k == Key::GearNeutral ? 0.5f : 1.0f;
    for (const Widget& wd : ws)
      if (auto* g = wd.object->Get<eng::GearSelector>(); g && g->enabled()) {
        g->SetValue(v);
        break;
      }
  }
}

void Devices::PadButton(int button, bool down) {
  if (!down) return;
  if (button == SDL_CONTROLLER_BUTTON_B || button == SDL_CONTROLLER_BUTTON_START) {
    Back();  // Start pauses a level (its pause button is its way back) and resumes it
    return;
  }
  if (ads_.fullScreen()) return;
  auto ws = widgets_();
  const char* padName = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
  if (auto* b = HotkeyButton(ws, {}, padName ? padName : "")) {
    b->Press();
    return;
  }
  if (Driving(ws)) return;  // A is the handbrake while driving (read in Poll)
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: focus_.Press(ws); break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: focus_.Move(ws, Nav::Up); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: focus_.Move(ws, Nav::Down); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: focus_.Move(ws, Nav::Left); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: focus_.Move(ws, Nav::Right); break;
    default: break;
  }
}

void Devices::Event(const SDL_Event& e, int w, int h, const std::function<void(float&, float&)>& toDrawable) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: KeyEvent(e.key.keysym.scancode, e.type == SDL_KEYDOWN, e.key.repeat != 0); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: PadButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int64_t id = e.tfinger.fingerId + (e.tfinger.touchId << 8);
      Pointer(id, e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERMOTION ? 1 : 2, e.tfinger.x * w, e.tfinger.y * h);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      if (e.type == SDL_MOUSEMOTION ? e.motion.which == SDL_TOUCH_MOUSEID : e.button.which == SDL_TOUCH_MOUSEID) break;
      float x = static_cast<float>(e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x);
      float y = static_cast<float>(e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y);
      toDrawable(x, y);
      if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        mouseDown_ = true;
        Pointer(kMouseFinger, 0, x, y);
      } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
        mouseDown_ = false;
        Pointer(kMouseFinger, 2, x, y);
      } else if (e.type == SDL_MOUSEMOTION && mouseDown_) {
        Pointer(kMouseFinger, 1, x, y);
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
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
    if (SDL_SensorGetData(accel_, d, 3) == 0) input_.SetTilt(std::clamp(-d[0] / 6.0f, -1.0f, 1.0f));
  }
  if (pads_.empty() || ads_.fullScreen()) return;
  float steer = 0, throttle = 0, brake = 0, navX = 0, navY = 0;
  bool hand = false;
  auto axis = [](SDL_GameController* p, SDL_GameControllerAxis a) {
    float v = SDL_GameControllerGetAxis(p, a) / 32767.0f;
    return std::fabs(v) < kDeadZone ? 0.0f : v;
  };
  for (auto* p : pads_) {
    float s = axis(p, SDL_CONTROLLER_AXIS_LEFTX);
    if (std::fabs(s) > std::fabs(steer)) steer = s;
    float y = axis(p, SDL_CONTROLLER_AXIS_LEFTY);
    if (std::fabs(y) > std::fabs(navY)) navY = y;
    throttle = std::max(throttle, axis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    brake = std::max(brake, axis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    hand = hand || SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_A);
  }
  navX = steer;
  auto ws = widgets_();
  if (!Driving(ws)) {
    // The stick moves the focus once per push past the dead zone.
    auto push = [&](float v, float& held, Nav neg, Nav pos) {
      int dir = v > kNavPush ? 1 : v < -kNavPush ? -1 : 0;
      int was = held > 0 ? 1 : held < 0 ? -1 : 0;
      if (dir != 0 && dir != was) focus_.Move(ws, dir > 0 ? pos : neg);
      held = static_cast<float>(dir);
    };
    push(navX, navHeld_[0], Nav::Left, Nav::Right);
    push(navY, navHeld_[1], Nav::Up, Nav::Down);
    input_.SetPad(0, 0, 0, false);
    return;
  }
  input_.SetPad(steer, throttle, brake, hand);
}

// Synthetic events go through SDL's queue, as the device's own would.
void PushSyntheticFinger(int64_t finger, int kind, float x, float y, int w, int h) {
  SDL_Event e{};
  e.type = kind == 0 ? SDL_FINGERDOWN : kind == 1 ? SDL_FINGERMOTION : SDL_FINGERUP;
  e.tfinger.touchId = kSyntheticTouch;
  e.tfinger.fingerId = finger;
  e.tfinger.x = w > 0 ? x / w : 0;
  e.tfinger.y = h > 0 ? y / h : 0;
  e.tfinger.pressure = 1;
  e.tfinger.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
}

}  // namespace front
