#pragma once
// Finger drags over a screen area, for views that follow the finger (the
// garage's orbit camera), and pages turned by a sideways stroke.
//
// For the window's input side: when a pointer goes down inside the Rect of an
// active object carrying a TouchArea, call BeginDrag(); on every move while it
// stays down, Drag(dx, dy) with the movement in screen pixels since the
// previous call (+x right, +y up); on release, EndDrag(). The area hands each
// call to every DragHandler component on its `receiver` object (its own
// object when empty). Headless runs and tests drive the same calls through
// the operations BeginDrag, DragBy "dx dy" and EndDrag.
#include <string>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace eng {

// Mixed into a component that wants drags.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDragStart() {}
  virtual void OnDrag(float /*dx*/, float /*dy*/) {}
  virtual void OnDragEnd() {}
};

class TouchArea final : public Component {
 public:
  ObjRef receiver;  // empty: this object
  bool dragging = false;
  void BeginDrag();
  void Drag(float dx, float dy);
  void EndDrag();
  void DragBy(std::string dxdy);  // "dx dy", for the console
  void OnDisable() override;      // a hidden area ends its drag
  static void Describe(TypeBuilder<TouchArea>& t);
};

// A page a finger turns with a sideways stroke, as a phone's pages turn. The
// window's input starts a stroke on the page or anything on it (a button the
// stroke starts on is then not tapped); one that goes mostly sideways over
// at least kSwipeShare of the page's width calls onLeft (the finger went
// left: what comes next) or onRight. An empty call does nothing.
class Swipe final : public Component {
 public:
  Call onLeft, onRight;
  static void Describe(TypeBuilder<Swipe>& t);
};
inline constexpr float kSwipeShare = 0.15f;

}  // namespace eng
