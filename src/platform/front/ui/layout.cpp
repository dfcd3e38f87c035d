/*
 * Turns object trees into pixel rectangles and finds the widget under a point. CollectWidgets
 * sorts the outermost canvases and walks each tree, handing every child its parent's finished
 * rect. The resulting list is in drawing order, and WidgetAt depends on that: it searches from the
 * end, so what is drawn last is hit first. WidgetRect works out a single object's rect without a
 * list.
 */
#include "platform/front/ui/layout.h"

#include <algorithm>

#include "platform/engine/touch.h"
#include "platform/vehicle/vehicle.h"

namespace front {

PixelRect Place(const PixelRect& parent, const eng::Rect& r, float scale) {
  PixelRect out;
  out.w = r.w * scale;
  out.h = r.h * scale;
  // Taking off the widget's own anchor share lines up the matching points: in a 1920 wide parent
  // at 0 and scale 1.5, anchor 1, width 200 and x -20 give 1920 - 30 - 300 = 1590, so the right
  // edge ends at 1890.
  out.x = parent.x + parent.w * r.anchorX + r.x * scale - out.w * r.anchorX;
  out.y = parent.y + parent.h * r.anchorY + r.y * scale - out.h * r.anchorY;
  return out;
}

PixelRect WidgetRect(const eng::Object& o, int screenW, int screenH) {
  std::vector<const eng::Rect*> chain;
  for (const eng::Object* p = &o; p; p = p->parent()) {
    if (p->Get<eng::Canvas>()) break;  // a canvas spans the screen
    if (auto* r = p->Get<eng::Rect>()) chain.push_back(r);
  }
  PixelRect rect{0, 0, static_cast<float>(screenW), static_cast<float>(screenH)};
  float s = CanvasScale(screenW, screenH);
  // The chain was gathered from the object outwards, so it is applied backwards: each rect needs
  // its parent's pixels first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) rect = Place(rect, **it, s);
  return rect;
}

namespace {

void Walk(eng::Object& o, const PixelRect& parent, float s, int depth, std::vector<Widget>& out) {
  if (!o.activeSelf()) return;
  PixelRect r = parent;
  if (auto* rc = o.Get<eng::Rect>(); rc && !o.Get<eng::Canvas>()) r = Place(parent, *rc, s);
  out.push_back({&o, r, depth});
  for (eng::Object* c : o.children()) Walk(*c, r, s, depth + 1, out);
}

}  // namespace

std::vector<Widget> CollectWidgets(eng::World& w, int screenW, int screenH) {
  std::vector<std::pair<eng::Canvas*, size_t>> canvases;
  for (auto& o : w.objects()) {
    // Walk tests only each object's own switch, so a canvas under an inactive parent has to be
    // dropped here.
    if (!o->activeInHierarchy() || o->destroyed()) continue;
    auto* c = o->Get<eng::Canvas>();
    if (!c || !c->enabled()) continue;
    // A canvas inside another is drawn as part of it.
    bool nested = false;
    for (eng::Object* p = o->parent(); p && !nested; p = p->parent()) nested = p->Get<eng::Canvas>() != nullptr;
    if (!nested) canvases.emplace_back(c, canvases.size());
  }
  std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first->order < b.first->order; });
  std::vector<Widget> out;
  float s = CanvasScale(screenW, screenH);
  PixelRect screen{0, 0, static_cast<float>(screenW), static_cast<float>(screenH)};
  for (auto& [c, i] : canvases) Walk(c->object(), screen, s, 0, out);
  return out;
}

const Widget* WidgetAt(const std::vector<Widget>& ws, float px, float py) {
  auto takes = [](const eng::Object& o) {
    auto on = [](const eng::Component* c) { return c && c->enabled(); };
    return on(o.Get<eng::Button>()) || on(o.Get<eng::ControlButton>()) || on(o.Get<eng::SteeringWheel>()) ||
           on(o.Get<eng::Joystick>()) || on(o.Get<eng::GearSelector>()) || on(o.Get<eng::TouchArea>());
  };
  for (auto it = ws.rbegin(); it != ws.rend(); ++it) {
    if (!it->rect.Contains(px, py)) continue;
    const eng::Object& o = *it->object;
    if (takes(o)) return &*it;
    auto* img = o.Get<eng::Image>();
    // A missing, disabled or nearly clear picture does not stop the finger; the search goes on to
    // what was drawn before it.
    if (!img || !img->enabled() || img->color.a <= 0.05f) continue;
    // Part of a control or button further up: that one takes it.
    for (const eng::Object* p = o.parent(); p; p = p->parent())
      if (takes(*p))
        for (const Widget& wd : ws)
          if (wd.object == p) return &wd;
    return &*it;  // a panel
  }
  return nullptr;
}

}  // namespace front
