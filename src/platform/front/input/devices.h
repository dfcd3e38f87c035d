#pragma once
// Input devices: the keyboard (with the player's key bindings), game pads,
// touch fingers, the mouse as one more finger and the accelerometer, turned
// into Input calls, menu focus moves and presses. A full-screen ad takes them
// all first.
#include <functional>
#include <vector>

#include "platform/engine/key_bindings.h"
#include "platform/engine/world.h"
#include "platform/front/input/input.h"
#include "platform/front/ui/ad_overlay.h"
#include "platform/front/ui/focus.h"

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace front {

class Devices {
 public:
  using WidgetsFn = std::function<std::vector<Widget>()>;
  Devices(eng::World& w, Input& in, AdOverlay& ads, MenuFocus& focus, WidgetsFn widgets);
  ~Devices();
  Devices(const Devices&) = delete;
  Devices& operator=(const Devices&) = delete;

  void Open();  // the pads and accelerometer there are now
  // The event when it is a device's: keys, pad buttons, fingers, mouse,
  // pads coming and going. `w`, `h`: drawable pixels.
  void Event(const SDL_Event& e, int w, int h, const std::function<void(float&, float&)>& toDrawable);
  // Once a frame: the sticks, triggers and tilt.
  void Poll();
  // A full-screen ad came up: let go of everything held.
  void LetGo();

 private:
  void KeyEvent(int scancode, bool down, bool repeat);
  // A menu action: the focus moves or presses. False for any other action.
  bool MenuAction(eng::Action a, const std::vector<Widget>& ws, bool repeat);
  void PadButton(int button, bool down);
  void Pointer(int64_t id, int kind, float x, float y);
  void Back();

  eng::World& world_;
  Input& input_;
  AdOverlay& ads_;
  MenuFocus& focus_;
  WidgetsFn widgets_;
  std::vector<_SDL_GameController*> pads_;
  _SDL_Sensor* accel_ = nullptr;
  bool padsOn_ = false, sensorsOn_ = false, mouseDown_ = false;
  float navHeld_[2] = {};  // the stick's last direction in menus, so one push moves once
};

// Queues a finger event (kind 0 down, 1 move, 2 up) at drawable pixel (x, y)
// as the touch screen would send it.
void PushSyntheticFinger(int64_t finger, int kind, float x, float y, int w, int h);

}  // namespace front
