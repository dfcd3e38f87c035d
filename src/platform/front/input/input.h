#pragma once
// Input sources: fingers (the mouse is one more finger) on the on-screen
// widgets and driving controls, the keyboard and game pads. Each source
// writes its own slot of the vehicle package (InputSlot), which merges them,
// so a held key and a finger on the pedal never cancel each other and the
// console's `drive` keeps its own. The on-screen controls fill the touch slot
// themselves; fingers only press, drag and release them.
// No SDL here: window.cpp translates events into these calls.
#include <cstdint>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/key_bindings.h"
#include "platform/engine/touch.h"
#include "platform/front/ui/layout.h"
#include "platform/vehicle/vehicle.h"

namespace front {

constexpr int64_t kMouseFinger = -1;

// The visible, pressable button marked `back` in the scene data that Escape,
// a pad's B, a phone's back key and Start stand for: the topmost one.
eng::Button* BackButton(const std::vector<Widget>& ws);

class Input {
 public:
  // Fingers, in screen pixels. Widgets are this frame's, topmost last.
  void FingerDown(eng::World& w, const std::vector<Widget>& ws, int64_t id, float x, float y);
  void FingerMove(eng::World& w, const std::vector<Widget>& ws, int64_t id, float x, float y);
  void FingerUp(eng::World& w, const std::vector<Widget>& ws, int64_t id, float x, float y);
  void FingersCancelled();  // window lost focus, scene changed
  // The screen's size, for how far beside a button a finger still taps it.
  void SetScreen(int w, int h) { tapReach_ = kTapReach * CanvasScale(w, h); }
  // Reference pixels beside a button that still tap it: a thumb is wider than
  // a 64-high button on a phone (35 CSS px); with this it is 48.
  static constexpr float kTapReach = 12;

  // A driving action's key (engine/key_bindings.h), held or let go.
  void SetKey(eng::Action a, bool down);
  // Game pad: stick -1..1, triggers 0..1.
  void SetPad(float steer, float throttle, float brake, bool handbrake);
  // Tilt from the accelerometer, -1..1, for the tilt scheme.
  void SetTilt(float t) {
    tilt_ = t;
    hasTilt_ = true;
  }

  // Before the world's frame: the keyboard's and pad's slots, the tilt.
  void Apply(eng::World& w);

  size_t fingers() const { return fingers_.size(); }

 private:
  enum class Grab { None, Button, Control, Wheel, Joystick, Gear, Area, Orbit };
  struct Finger {
    int64_t id;
    Grab grab = Grab::None;
    eng::Ref<eng::Button> button;
    eng::Ref<eng::ControlButton> control;
    eng::Ref<eng::SteeringWheel> wheel;
    eng::Ref<eng::GearSelector> gear;
    eng::Ref<eng::Joystick> stick;
    eng::Ref<eng::TouchArea> area;
    PixelRect rect;  // of what it grabbed, at the press
    float x = 0, y = 0, lastAngle = 0;
    // A page turned by a sideways stroke, when the finger went down on one.
    eng::Ref<eng::Swipe> swipe;
    PixelRect swipeRect;
    float x0 = 0, y0 = 0;  // where it went down
    bool swiping = false;  // the stroke went sideways: no tap
  };
  Finger* Find(int64_t id);
  eng::SteeringWheel* ShownWheel(eng::World& w) const;
  void Release(Finger& f);

  std::vector<Finger> fingers_;
  float tapReach_ = kTapReach;
  bool keys_[eng::kDriveActions] = {};
  eng::ControlState pad_;
  eng::Ref<eng::SteeringWheel> keyWheel_;  // the wheel keys or the stick are turning
  float tilt_ = 0;
  bool hasTilt_ = false;
};

}  // namespace front
