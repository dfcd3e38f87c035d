#include "platform/front/ui/focus.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "platform/engine/touch.h"
#include "platform/vehicle/vehicle.h"

namespace front {

std::vector<const Widget*> PressableButtons(const std::vector<Widget>& ws) {
  std::vector<const Widget*> out;
  for (const Widget& wd : ws) {
    auto* b = wd.object->Get<eng::Button>();
    if (!b || !b->enabled() || !b->pressable || wd.rect.w < 1 || wd.rect.h < 1) continue;
    if (WidgetAt(ws, wd.rect.cx(), wd.rect.cy()) == &wd) out.push_back(&wd);
  }
  return out;
}

eng::Button* ActionButton(const std::vector<Widget>& ws, std::string_view action) {
  if (action.empty()) return nullptr;
  auto buttons = PressableButtons(ws);
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    if (auto* b = (*it)->object->Get<eng::Button>(); b->action == action) return b;
  return nullptr;
}

bool Driving(const std::vector<Widget>& ws) {
  for (const Widget& wd : ws) {
    const eng::Object& o = *wd.object;
    auto on = [](const eng::Component* c) { return c && c->enabled(); };
    if (!on(o.Get<eng::SteeringWheel>()) && !on(o.Get<eng::ControlButton>()) && !on(o.Get<eng::Joystick>()) &&
        !on(o.Get<eng::GearSelector>()))
      continue;
    if (WidgetAt(ws, wd.rect.cx(), wd.rect.cy()) == &wd) return true;
  }
  return false;
}

const Widget* MenuFocus::Focused(const std::vector<Widget>& ws) const {
  eng::Button* b = focus_.get();
  if (!b) return nullptr;
  for (const Widget* wd : PressableButtons(ws))
    if (wd->object == &b->object()) return wd;
  return nullptr;
}

void MenuFocus::Move(const std::vector<Widget>& ws, Nav d) {
  auto buttons = PressableButtons(ws);
  if (buttons.empty()) return;
  const Widget* from = Focused(ws);
  const Widget* best = nullptr;
  if (!from || !shown_) {
    // Reading order: the top row first, then left to right.
    float bestKey = std::numeric_limits<float>::max();
    for (const Widget* wd : from ? std::vector<const Widget*>{from} : buttons) {
      float key = std::round(wd->rect.y / 40) * 100000 + wd->rect.x;
      if (key < bestKey) {
        bestKey = key;
        best = wd;
      }
    }
  } else {
    // The nearest one that way; straying sideways costs twice as much as distance along.
    float bestCost = std::numeric_limits<float>::max();
    for (const Widget* wd : buttons) {
      if (wd == from) continue;
      float dx = wd->rect.cx() - from->rect.cx(), dy = wd->rect.cy() - from->rect.cy();
      float along = d == Nav::Right ? dx : d == Nav::Left ? -dx : d == Nav::Down ? dy : -dy;
      float across = d == Nav::Right || d == Nav::Left ? std::fabs(dy) : std::fabs(dx);
      if (along <= 1) continue;
      float cost = along + 2 * across;
      if (cost < bestCost) {
        bestCost = cost;
        best = wd;
      }
    }
    if (!best) best = from;  // nothing further that way: stay
  }
  focus_ = best->object->Get<eng::Button>();
  shown_ = true;
}

bool MenuFocus::Press(const std::vector<Widget>& ws) {
  const Widget* wd = Focused(ws);
  if (!wd || !shown_) return false;
  return wd->object->Get<eng::Button>()->Press();
}

void MenuFocus::Draw(ImDrawList* dl, const std::vector<Widget>& ws, float scale) const {
  if (!shown_) return;
  const Widget* wd = Focused(ws);
  if (!wd) return;
  float pad = 4 * scale, thick = std::max(2.0f, 4 * scale);
  const PixelRect& r = wd->rect;
  dl->AddRect({r.x - pad, r.y - pad}, {r.x + r.w + pad, r.y + r.h + pad}, IM_COL32(255, 214, 40, 255), 8 * scale, 0,
              thick);
}

}  // namespace front
