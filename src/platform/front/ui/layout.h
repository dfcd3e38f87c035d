#pragma once
// Where widgets sit on the screen: pure functions from Rect trees to pixels,
// shared by drawing, taps and tests. No SDL or GL here.
//
// A Rect's own point (anchorX, anchorY) sits on the same point of its parent's
// rect, moved by (x, y): anchor 0,0 puts it flush in the parent's top-left
// corner, 0.5,0.5 centres it, 1,1 puts it flush bottom-right. Sizes are in
// reference pixels of a 1280 x 720 canvas scaled to fit the screen (see
// CanvasScale), so a wider screen (19.5:9) gains room at the sides instead of
// squashing widgets, and a 4:3 one keeps them all in view.
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/world.h"
#include "platform/front/render/view.h"

namespace front {

struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  float cx() const { return x + w * 0.5f; }
  float cy() const { return y + h * 0.5f; }
  bool operator==(const PixelRect&) const = default;
};

// The reference canvas fitted inside the screen: by height on 16:9 and wider
// (a wider phone gains room at the sides), by width on a squarer screen (4:3
// keeps every widget on it, a little smaller).
inline float CanvasScale(int screenW, int screenH) {
  float byHeight = screenH / kReferenceHeight, byWidth = screenW / kReferenceWidth;
  return byHeight < byWidth ? byHeight : byWidth;
}

// A child's pixels inside its parent's.
PixelRect Place(const PixelRect& parent, const eng::Rect& r, float scale);

// The object's rect: its Rect chain up to the screen (objects without a Rect
// take their parent's).
PixelRect WidgetRect(const eng::Object& o, int screenW, int screenH);

struct Widget {
  eng::Object* object = nullptr;
  PixelRect rect;
  int depth = 0;  // nesting under its canvas
};

// Every widget object of every active canvas, in drawing order: canvases by
// `order` (ties in scene order), each tree parents before children.
std::vector<Widget> CollectWidgets(eng::World& w, int screenW, int screenH);

// What a finger at a point lands on, the one hit test of the screen: the
// topmost widget that takes fingers (an enabled button, driving control or
// touch area), or a picture that is not part of one (a panel: it takes the
// finger and does nothing with it). Texts and empty groups let the finger
// through; a control's or button's own pictures count as the control.
// Nullptr when nothing is there. A finger going down and the tap on its
// release both ask this, so they never disagree.
const Widget* WidgetAt(const std::vector<Widget>& ws, float px, float py);

}  // namespace front
