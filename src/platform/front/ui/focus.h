#pragma once
// Menus without a touch screen: a focus that pads and keys move between the
// visible buttons, a press of the focused one, and "back". No SDL here.
#include <string_view>
#include <vector>

#include "platform/engine/components.h"
#include "platform/front/ui/layout.h"

struct ImDrawList;

namespace front {

enum class Nav { Up, Down, Left, Right };

// The buttons a finger could press now: visible, enabled, pressable and not
// under a panel at their middle. In drawing order.
std::vector<const Widget*> PressableButtons(const std::vector<Widget>& ws);
// True while a driving control shows uncovered: arrows and the stick drive
// then, and the focus keeps out of the way.
bool Driving(const std::vector<Widget>& ws);
// The topmost pressable, uncovered button that names `action`, or nothing.
eng::Button* ActionButton(const std::vector<Widget>& ws, std::string_view action);

class MenuFocus {
 public:
  // The first move only shows the focus (on the top-left button); later ones
  // go to the nearest button that way.
  void Move(const std::vector<Widget>& ws, Nav d);
  // Presses the focused button; false when none is focused.
  bool Press(const std::vector<Widget>& ws);
  // The focused button while it can still be pressed; otherwise nothing.
  const Widget* Focused(const std::vector<Widget>& ws) const;
  // A finger or the mouse took over: no ring until a pad or key moves again.
  void Hide() { shown_ = false; }
  void Draw(ImDrawList* dl, const std::vector<Widget>& ws, float scale) const;

 private:
  eng::Ref<eng::Button> focus_;
  bool shown_ = false;
};

}  // namespace front
