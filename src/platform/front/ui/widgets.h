#pragma once
// Widgets drawn with ImGui's draw lists over the 3D view: ImGui gives text
// with a real font and textured quads; layout, taps and looks are ours.
#include <set>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/front/ui/layout.h"

struct ImDrawList;
struct ImFont;

namespace eng {
class GearSelector;
}

namespace front {

class Renderer;

// Smallest text drawn, in screen pixels: small reference sizes stay legible on a phone.
constexpr float kMinTextPixels = 15;

// The picture names the widgets show (camera targets draw only when seen).
std::set<std::string> VisiblePictures(const std::vector<Widget>& ws);

// Whether the widgets hide the 3D view, so it need not be drawn: a plain
// opaque panel covers the whole screen, corners and all (a loading screen's),
// and nothing drawn over it shows a picture (a camera's might be the view).
bool HideTheView(const std::vector<Widget>& ws, int screenW, int screenH, float scale);

// How a text sits in its box as drawn, in the shown language: the pixel size
// it draws at (its reference size, the player's text size as far as the line
// has room, smaller when it would spill out of the box, never below
// kMinTextPixels), its wrapped size there, and whether that is inside the box.
struct TextFit {
  std::string shown;
  float px = 0, w = 0, h = 0;
  bool fits = true;
};
TextFit FitText(ImFont* font, const eng::Text& t, const PixelRect& r, float scale);
// The same with the window's font (the layout checks).
TextFit FitText(const eng::Text& t, const PixelRect& r, float scale);

// The gear lever's stop lit (0 D, 1 N, 2 R): the way the player's car goes,
// R while it reverses however that came about (the automatic box on the
// brake, the reverse flag set from the console), though the knob stays put.
int LitGearStop(const eng::GearSelector& g);

// One widget as it looks now.
void DrawWidget(ImDrawList* dl, ImFont* font, const Widget& wd, eng::World& w, Renderer& r, float scale);
void DrawWidgets(ImDrawList* dl, ImFont* font, const std::vector<Widget>& ws, eng::World& w, Renderer& r, float scale);

}  // namespace front
