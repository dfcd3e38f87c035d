/*
 * Decides which on-screen button holds the focus of pads and keys, moves it and presses it.
 * Candidates are worked out afresh from the caller's widget list with the hit test that fingers
 * use, then narrowed to those drawn after the topmost panel. Track carries the state between
 * frames: the focused button, a stack of open panels with their openers, and the buttons lost with
 * their page. Move and Press run Track first; Focused and Draw only read. Returned widget pointers
 * point into the caller's list and last no longer than it does.
 */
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
    // WidgetAt returns a pointer into this same list, so comparing addresses tells whether this
    // very widget is hit. A button covered at its middle drops out even if its edges show.
    if (WidgetAt(ws, wd.rect.cx(), wd.rect.cy()) == &wd) out.push_back(&wd);
  }
  return out;
}

namespace {

bool Under(const eng::Object* o, const eng::Object* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

bool PartOfButton(const eng::Object& o) {
  for (const eng::Object* p = &o; p; p = p->parent())
    if (p->Get<eng::Button>()) return true;
  return false;
}

// Reading order: the top row first, then left to right.
const Widget* FirstInReadingOrder(const std::vector<const Widget*>& buttons) {
  const Widget* best = nullptr;
  float bestKey = std::numeric_limits<float>::max();
  for (const Widget* wd : buttons) {
    // Tops are rounded to rows of 40 pixels, so slightly uneven buttons share a row and x decides:
    // tops of 70 and 90 give 1.75 and 2.25, both row 2, and x 300 makes the key 200300 for either.
    float key = std::round(wd->rect.y / 40) * 100000 + wd->rect.x;
    if (key < bestKey) {
      bestKey = key;
      best = wd;
    }
  }
  return best;
}

}  // namespace

const Widget* TopPanel(const std::vector<Widget>& ws) {
  auto pressable = PressableButtons(ws);
  for (auto it = ws.rbegin(); it != ws.rend(); ++it) {
    const eng::Object& o = *it->object;
    auto* img = o.Get<eng::Image>();
    if (!img || !img->enabled() || img->color.a <= 0.05f || PartOfButton(o)) continue;
    bool holds = std::any_of(pressable.begin(), pressable.end(), [&](const Widget* b) { return Under(b->object, &o); });
    if (!holds) continue;
    // Open over something: it covers the middle of a button drawn before it that is not its own.
    for (auto b = ws.begin(); &*b != &*it; ++b)
      if (b->object->Get<eng::Button>() && !Under(b->object, &o) && it->rect.Contains(b->rect.cx(), b->rect.cy()))
        return &*it;
  }
  return nullptr;
}

std::vector<const Widget*> FocusableButtons(const std::vector<Widget>& ws) {
  auto buttons = PressableButtons(ws);
  const Widget* top = TopPanel(ws);
  // The pointer comparison below is valid because buttons and panel are elements of one vector.
  if (!top) return buttons;
  // Widgets come in drawing order: what follows the panel is on it or over it.
  std::erase_if(buttons, [&](const Widget* b) { return b <= top; });
  return buttons;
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
  // The list is rebuilt on each call, so a button that was disabled, covered or left beneath a
  // panel stops counting as focused at once, though focus_ still holds it.
  for (const Widget* wd : FocusableButtons(ws))
    if (wd->object == &b->object()) return wd;
  return nullptr;
}

void MenuFocus::Track(const std::vector<Widget>& ws) {
  const Widget* top = TopPanel(ws);
  eng::Object* topObj = top ? top->object : nullptr;
  auto present = [&](const eng::Object* o) {
    return o && std::any_of(ws.begin(), ws.end(), [&](const Widget& wd) { return wd.object == o; });
  };
  auto stacked = [&](const eng::Object* o) {
    return std::any_of(opened_.begin(), opened_.end(), [&](const Opened& p) { return p.panel.get() == o; });
  };
  // Set when a panel opened or closed in this call; the search for a replacement below is then
  // left to the next call.
  bool changed = false;
  // Panels that closed hand the focus back to what opened them (the lowest one's opener wins).
  while (!opened_.empty() && opened_.back().panel.get() != topObj &&
         (!topObj || stacked(topObj) || !present(opened_.back().panel.get()))) {
    // With A and then B open, closing B alone restores B's opener and stops at A; closing both
    // pops B, then A, so A's opener is left. A panel still on screen under a newly opened one
    // stays in the stack.
    focus_ = opened_.back().opener;
    opened_.pop_back();
    changed = true;
  }
  if (topObj && (opened_.empty() || opened_.back().panel.get() != topObj)) {
    opened_.push_back({topObj, focus_});
    const Widget* first = FirstInReadingOrder(FocusableButtons(ws));
    focus_ = first ? first->object->Get<eng::Button>() : nullptr;
    changed = true;
  }
  const Widget* now = Focused(ws);
  auto buttons = FocusableButtons(ws);
  if (!now && !changed && !buttons.empty()) {
    eng::Ref<eng::Button> gone = focus_;
    focus_ = nullptr;
    // A page that comes back gets its button back.
    for (size_t i = left_.size(); i-- > 0 && !now;)
      for (const Widget* wd : buttons)
        if (left_[i] && wd->object == &left_[i]->object()) {
          focus_ = left_[i];
          now = wd;
          left_.erase(left_.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
    // Else a twin in the place of the one that went takes over.
    float cx = lastRect_.cx(), cy = lastRect_.cy();
    // The new middle must lie within half the old size: after a 200 by 60 button, less than 100
    // pixels off sideways and less than 30 up or down.
    if (gone.object())
      for (const Widget* wd : buttons)
        if (!now && std::fabs(wd->rect.cx() - cx) < lastRect_.w / 2 &&
            std::fabs(wd->rect.cy() - cy) < lastRect_.h / 2) {
          focus_ = wd->object->Get<eng::Button>();
          now = wd;
        }
    if (!now)
      if (const Widget* first = FirstInReadingOrder(buttons)) {
        focus_ = first->object->Get<eng::Button>();
        now = first;
      }
    // The one that went waits for its page to come back.
    if (gone.object()) {
      // Removing an earlier entry for the same button keeps it in the list once, as the latest;
      // past 16 the oldest goes.
      std::erase_if(left_, [&](const eng::Ref<eng::Button>& r) { return !r || r.get() == gone.get(); });
      left_.push_back(gone);
      if (left_.size() > 16) left_.erase(left_.begin());
    }
  }
  // Left unchanged while nothing is focused, since the twin search needs the place of the button
  // that went.
  if (now) lastRect_ = now->rect;
}

void MenuFocus::Move(const std::vector<Widget>& ws, Nav d) {
  Track(ws);
  auto buttons = FocusableButtons(ws);
  if (buttons.empty()) return;
  const Widget* from = Focused(ws);
  const Widget* best = nullptr;
  if (!from || !shown_) {
    best = from ? from : FirstInReadingOrder(buttons);
  } else {
    // Level with it first (their edges overlap across the way), then within
    // 45 degrees of the way, then anything further that way; in each, the
    // nearest, straying sideways costing twice as much as distance along.
    bool sideways = d == Nav::Right || d == Nav::Left;
    int bestTier = 3;
    float bestCost = std::numeric_limits<float>::max();
    const PixelRect& f = from->rect;
    for (const Widget* wd : buttons) {
      if (wd == from) continue;
      const PixelRect& r = wd->rect;
      float dx = r.cx() - f.cx(), dy = r.cy() - f.cy();
      float along = d == Nav::Right ? dx : d == Nav::Left ? -dx : d == Nav::Down ? dy : -dy;
      float across = sideways ? std::fabs(dy) : std::fabs(dx);
      if (along <= 1) continue;
      bool level = sideways ? r.y < f.y + f.h && f.y < r.y + r.h : r.x < f.x + f.w && f.x < r.x + r.w;
      // Moving right from a middle at 100,100 among buttons of 80 by 40: one 300 to the right in
      // the same row is tier 0 at cost 300, one 100 right and 60 down is tier 1 at cost 100 + 120
      // = 220. The first wins, since cost only decides within a tier.
      int tier = level ? 0 : across <= along ? 1 : 2;
      float cost = along + 2 * across;
      if (tier < bestTier || (tier == bestTier && cost < bestCost)) {
        bestTier = tier;
        bestCost = cost;
        best = wd;
      }
    }
    if (!best) best = from;  // nothing further that way: stay
  }
  focus_ = best->object->Get<eng::Button>();
  lastRect_ = best->rect;
  shown_ = true;
}

bool MenuFocus::Press(const std::vector<Widget>& ws) {
  Track(ws);
  const Widget* wd = Focused(ws);
  // After Hide the focus is still remembered, but a press does nothing until a move shows the ring
  // again.
  if (!wd || !shown_) return false;
  return wd->object->Get<eng::Button>()->Press();
}

void MenuFocus::Draw(ImDrawList* dl, const std::vector<Widget>& ws, float scale) const {
  if (!shown_) return;
  const Widget* wd = Focused(ws);
  if (!wd) return;
  // The ring stays at least 2 pixels thick: at scale 0.25 it would otherwise be 1.
  float pad = 4 * scale, thick = std::max(2.0f, 4 * scale);
  const PixelRect& r = wd->rect;
  dl->AddRect({r.x - pad, r.y - pad}, {r.x + r.w + pad, r.y + r.h + pad}, IM_COL32(255, 214, 40, 255), 8 * scale, 0,
              thick);
}

}  // namespace front
