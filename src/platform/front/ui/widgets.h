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

namespace front {

class Renderer;

// Smallest text drawn, in screen pixels: small reference sizes stay legible on a phone.
constexpr float kMinTextPixels = 15;

// The picture names the widgets show (camera targets draw only when seen).
std::set<std::string> VisiblePictures(const std::vector<Widget>& ws);

// The pixel size a text (as shown, translated) draws at in its box: its
// reference size, the player's text size as far as the line has room, and
// smaller when it would spill out of the box.
float TextPixels(ImFont* font, const std::string& shown, float size, const PixelRect& r, float scale);

void DrawWidgets(ImDrawList* dl, ImFont* font, const std::vector<Widget>& ws, eng::World& w, Renderer& r, float scale);

}  // namespace front
