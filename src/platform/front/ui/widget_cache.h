#pragma once
// The widget layer drawn cheaply on a software renderer: a widget that draws
// the same as in the frames before (a panel, a pedal, a caption) is drawn
// once into a texture with the still ones around it and put on the screen
// with one blended quad per box they cover, so each of those pixels is
// blended once instead of once per panel, picture, shadow and outline, and
// the rasterizer sees a few quads instead of every glyph five times over.
// What draws differently from frame to frame (the wheel's turn, the gear's
// knob, a running clock) is drawn as it is, in its place in the order. A
// still widget is known by what it drew, so any change to its text, look,
// pressed state, place, language or the screen's size redraws its texture.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/front/ui/layout.h"

struct ImDrawList;
struct ImFont;

namespace front {

class Renderer;

// Switches for the benches and the pixel tests.
struct WidgetLayerSwitches {
  bool drawn = true;     // the widget layer at all
  bool cached = true;    // still widgets from textures
  bool counted = false;  // LastWidgetLayer's blended area measured (a pass over every triangle)
  bool redrawn = false;  // every texture drawn again each frame (what a frame that redraws one costs)
};
WidgetLayerSwitches& WidgetLayer();

// What the last drawn frame's widget layer cost.
struct WidgetLayerCounts {
  double blendedPixels = 0;  // area of every triangle ImGui blended, into the window and the textures (when counted)
  int cachedWidgets = 0, liveWidgets = 0;
  int layers = 0, redrawnLayers = 0;  // textures composited, and redrawn this frame
  int quads = 0;                      // boxes they were composited with
  double buildMs = 0;                 // the widgets' draw lists made, known and planned, on the CPU
};
WidgetLayerCounts& LastWidgetLayer();

// The blended area of a list's triangles on a screen of that size, in pixels.
double DrawnArea(const ImDrawList& dl, float screenW, float screenH);

// Integer boxes, [x0, x1) x [y0, y1).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool operator==(const Box&) const = default;
};
// The union of boxes as boxes that do not overlap (bands down the screen,
// alike bands joined), so a covered pixel is blended once.
std::vector<Box> DisjointCover(const std::vector<Box>& boxes);

class WidgetCache {
 public:
  WidgetCache();
  ~WidgetCache();
  // The widgets onto `dl`, as DrawWidgets would draw them.
  void Draw(ImDrawList* dl, ImFont* font, const std::vector<Widget>& ws, eng::World& w, Renderer& r, float scale,
            int screenW, int screenH);
  // The textures go (while the GL context lives).
  void Free();

 private:
  struct History {
    uint64_t hash = 0;
    int sameFrames = 0;  // frames in a row it drew the same
    int gap = 0;         // frames it stayed the same before its last change
  };
  // A screen-sized texture to draw into (no depth: widgets need none).
  struct Target {
    unsigned fbo = 0, color = 0;
    int w = 0, h = 0;
    void Size(int width, int height);
    void Free();
  };
  struct Layer {
    Target target;
    uint64_t key = 0;        // what it holds; 0 empty
    std::vector<Box> boxes;  // where it drew, put on the screen
    bool used = false;
    int idle = 0;  // frames in a row not used
  };
  ImDrawList& Scratch(size_t i);

  std::vector<std::unique_ptr<ImDrawList>> scratch_;  // one widget's drawing each
  std::unordered_map<const eng::Object*, History> history_;
  std::vector<Layer> layers_;
};

}  // namespace front
