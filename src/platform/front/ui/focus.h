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
// The buttons the focus may visit: the pressable ones on the topmost open
// panel (a picture over other buttons that holds buttons of its own) and any
// drawn over it; all pressable buttons when no panel is open.
std::vector<const Widget*> FocusableButtons(const std::vector<Widget>& ws);
// The topmost open panel, or nothing.
const Widget* TopPanel(const std::vector<Widget>& ws);
// The topmost pressable, uncovered button that names `action`, or nothing.
eng::Button* ActionButton(const std::vector<Widget>& ws, std::string_view action);

class MenuFocus {
 public:
  // Follows the screen: a panel that opens takes the focus (onto its first
  // button), one that closes hands it back to the button that opened it, and
  // a focused button that gives way to a twin in its place (SOUND on/off)
  // hands it to the twin, and a page that comes back gets the focus back on
  // the button that left it. Called each frame and before each move or press.
  void Track(const std::vector<Widget>& ws);
  // The first move only shows the focus (on the top-left button); later ones
  // go to the nearest button that way: one level with it first, then one
  // within 45 degrees of the way, then any further that way.
  void Move(const std::vector<Widget>& ws, Nav d);
  // Presses the focused button; false when none is focused.
  bool Press(const std::vector<Widget>& ws);
  // The focused button while it can still be pressed; otherwise nothing.
  const Widget* Focused(const std::vector<Widget>& ws) const;
  // A finger or the mouse took over: no ring until a pad or key moves again.
  void Hide() { shown_ = false; }
  void Draw(ImDrawList* dl, const std::vector<Widget>& ws, float scale) const;

 private:
  struct Opened {
    eng::ObjRef panel;
    eng::Ref<eng::Button> opener;
  };
  eng::Ref<eng::Button> focus_;
  PixelRect lastRect_;  // where the focused button last stood
  bool shown_ = false;
  std::vector<Opened> opened_;  // the open panels, the topmost last
  // Buttons that went with the screen they stood on (the latest last): the
  // focus goes back to one when its screen comes back (BACK from a page).
  std::vector<eng::Ref<eng::Button>> left_;
};

}  // namespace front
