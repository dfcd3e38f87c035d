#include "platform/front/input/input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/registry.h"

namespace front {

eng::Button* BackButton(const std::vector<Widget>& ws) {
  for (auto it = ws.rbegin(); it != ws.rend(); ++it) {
    auto* b = it->object->Get<eng::Button>();
    if (b && b->back && b->enabled() && b->pressable) return b;
  }
  return nullptr;
}

Input::Finger* Input::Find(int64_t id) {
  for (auto& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

namespace {

// A stroke on a page that turns counts as a swipe, not a tap, once it has
// gone this share of the page's width, mostly sideways.
constexpr float kSwipeStart = 0.03f;

float AngleAt(const PixelRect& r, float x, float y) { return std::atan2(y - r.cy(), x - r.cx()) * eng::kRad2Deg; }

// Down the selector goes from drive (top) through neutral to reverse.
float GearValueAt(const PixelRect& r, float y) {
  float v = std::clamp((y - r.y) / std::max(1.0f, r.h), 0.0f, 1.0f);
  return std::round(v * 2) / 2;
}

void StickTo(eng::Joystick& s, const PixelRect& r, float x, float y) {
  float rad = std::max(1.0f, std::min(r.w, r.h) * 0.5f);
  s.x = std::clamp((x - r.cx()) / rad, -1.0f, 1.0f);
  s.y = std::clamp((r.cy() - y) / rad, -1.0f, 1.0f);  // up the screen is forward
}

// A finger just beside a button, on nothing else that takes it (the empty
// screen or the panel the button is on), taps the nearest visible button
// within `reach`. Nullptr when none is.
const Widget* ButtonBeside(const std::vector<Widget>& ws, const Widget* top, float x, float y, float reach) {
  if (top && top->object->Get<eng::Button>()) return nullptr;
  const Widget* best = nullptr;
  float bestD = reach;
  for (const Widget& wd : ws) {
    auto* b = wd.object->Get<eng::Button>();
    if (!b || !b->enabled() || !b->pressable) continue;
    const PixelRect& r = wd.rect;
    const float dx = std::max({r.x - x, 0.0f, x - (r.x + r.w)}), dy = std::max({r.y - y, 0.0f, y - (r.y + r.h)});
    const float d = std::max(dx, dy);
    if (d > bestD || (best && d == bestD)) continue;
    if (top) {  // only from the panel it is on
      const eng::Object* p = wd.object->parent();
      while (p && p != top->object) p = p->parent();
      if (!p) continue;
    }
    if (WidgetAt(ws, r.cx(), r.cy()) != &wd) continue;  // covered
    best = &wd;
    bestD = d;
  }
  return best;
}

}  // namespace

void Input::FingerDown(eng::World& w, const std::vector<Widget>& ws, int64_t id, float x, float y) {
  if (Find(id)) FingerUp(w, ws, id, x, y);
  Finger f{id};
  f.x = x;
  f.y = y;
  auto rectOf = [&](const eng::Object& o) {
    for (const Widget& wd : ws)
      if (wd.object == &o) return wd.rect;
    return PixelRect{};
  };
  // The topmost thing under the finger takes it: a button over the controls
  // wins, a panel over them takes the tap, and what it covers gets nothing.
  const Widget* top = WidgetAt(ws, x, y);
  if (const Widget* beside = ButtonBeside(ws, top, x, y, tapReach_)) top = beside;
  eng::Object* o = top ? top->object : nullptr;
  if (!o) {
    f.grab = Grab::Orbit;
  } else if (auto* b = o->Get<eng::Button>()) {
    if (b->pressable) {
      f.grab = Grab::Button;
      f.button = b;
      // Drawn pressed while held; Press() itself runs on release over it.
      b->pressedUntil = static_cast<float>(w.time().realtime) + 1e6f;
    }
  } else if (auto* c = o->Get<eng::ControlButton>()) {
    f.grab = Grab::Control;
    f.control = c;
    c->Press();
  } else if (auto* s = o->Get<eng::SteeringWheel>()) {
    f.grab = Grab::Wheel;
    f.wheel = s;
    f.rect = rectOf(s->object());
    f.lastAngle = AngleAt(f.rect, x, y);
    s->BeginDrag();
  } else if (auto* j = o->Get<eng::Joystick>()) {
    f.grab = Grab::Joystick;
    f.stick = j;
    f.rect = rectOf(j->object());
    StickTo(*j, f.rect, x, y);
  } else if (auto* g = o->Get<eng::GearSelector>()) {
    f.grab = Grab::Gear;
    f.gear = g;
    f.rect = rectOf(g->object());
  } else if (auto* a = o->Get<eng::TouchArea>()) {
    f.grab = Grab::Area;
    f.area = a;
    a->BeginDrag();
  }  // else a picture or panel over the point: it takes the finger and does nothing
  // On a page that turns by a stroke (a tap on its buttons still counts until the finger goes sideways).
  if (f.grab == Grab::Button || f.grab == Grab::None)
    for (eng::Object* p = o; p; p = p->parent())
      if (auto* s = p->Get<eng::Swipe>(); s && s->isActiveAndEnabled()) {
        f.swipe = s;
        // Its part on the screen: a page may be drawn wider than any screen, to fill every shape.
        PixelRect r = rectOf(*p);
        for (const eng::Object* q = p; q; q = q->parent())
          if (q->Get<eng::Canvas>()) {
            const PixelRect screen = rectOf(*q);
            const float x0 = std::max(r.x, screen.x), x1 = std::min(r.x + r.w, screen.x + screen.w);
            r.x = x0;
            r.w = std::max(0.0f, x1 - x0);
            break;
          }
        f.swipeRect = r;
        f.x0 = x;
        f.y0 = y;
        break;
      }
  fingers_.push_back(f);
}

void Input::FingerMove(eng::World& w, const std::vector<Widget>&, int64_t id, float x, float y) {
  Finger* f = Find(id);
  if (!f) return;
  float dx = x - f->x, dy = y - f->y;
  f->x = x;
  f->y = y;
  // A stroke mostly sideways, a little way across its page, is a swipe: the button it started on lets go.
  if (f->swipe && !f->swiping) {
    const float sx = std::fabs(x - f->x0), sy = std::fabs(y - f->y0);
    if (sx > kSwipeStart * f->swipeRect.w && sx > 2 * sy) {
      f->swiping = true;
      Release(*f);
      f->grab = Grab::None;
    }
  }
  switch (f->grab) {
    case Grab::Wheel:
      if (auto* s = f->wheel.get()) {
        float a = AngleAt(f->rect, x, y), d = a - f->lastAngle;
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        f->lastAngle = a;
        s->DragBy(d);  // screen y runs down, so clockwise on screen is positive: right
      }
      break;
    case Grab::Joystick:
      if (auto* s = f->stick.get()) StickTo(*s, f->rect, x, y);
      break;
    case Grab::Gear:
      if (auto* g = f->gear.get()) g->SetValue(GearValueAt(f->rect, y));
      break;
    case Grab::Area:
      if (auto* a = f->area.get(); a && (dx != 0 || dy != 0)) a->Drag(dx, -dy);  // areas take +y up
      break;
    case Grab::Orbit: {
      const eng::TypeInfo* t = w.registry().Find<eng::ChaseCamera>();
      auto* c = t ? static_cast<eng::ChaseCamera*>(w.LiveInstance(*t)) : nullptr;
      if (c && c->isActiveAndEnabled() && (dx != 0 || dy != 0)) c->Orbit(dx, dy);
      break;
    }
    default: break;
  }
}

void Input::Release(Finger& f) {
  switch (f.grab) {
    case Grab::Control:
      if (auto* c = f.control.get()) c->Release();
      break;
    case Grab::Wheel:
      if (auto* s = f.wheel.get()) s->EndDrag();
      break;
    case Grab::Joystick:
      if (auto* s = f.stick.get()) s->x = s->y = 0;
      break;
    case Grab::Area:
      if (auto* a = f.area.get()) a->EndDrag();
      break;
    case Grab::Button:
      if (auto* b = f.button.get()) b->pressedUntil = 0;
      break;
    default: break;
  }
}

void Input::FingerUp(eng::World& w, const std::vector<Widget>& ws, int64_t id, float x, float y) {
  Finger* f = Find(id);
  if (!f) return;
  FingerMove(w, ws, id, x, y);
  Finger held = *f;
  std::erase_if(fingers_, [id](const Finger& g) { return g.id == id; });
  Release(held);
  if (held.grab == Grab::Gear)
    if (auto* g = held.gear.get()) g->SetValue(GearValueAt(held.rect, y));
  if (auto* s = held.swipe.get(); s && held.swiping && s->isActiveAndEnabled()) {
    const float sx = x - held.x0;
    const eng::Call& turn = sx < 0 ? s->onLeft : s->onRight;
    if (std::fabs(sx) >= eng::kSwipeShare * held.swipeRect.w && std::fabs(sx) > 2 * std::fabs(y - held.y0) && turn.op)
      turn.Invoke();
  }
  // A tap: released over (or just beside) the same button, which is still the one there.
  if (held.grab == Grab::Button)
    if (auto* b = held.button.get()) {
      const Widget* at = WidgetAt(ws, x, y);
      if (const Widget* beside = ButtonBeside(ws, at, x, y, tapReach_)) at = beside;
      if (at && at->object->Get<eng::Button>() == b) b->Press();
    }
}

void Input::FingersCancelled() {
  auto held = std::move(fingers_);
  fingers_.clear();
  for (auto& f : held) Release(f);
}

void Input::SetKey(eng::Action a, bool down) {
  if (int i = static_cast<int>(a); i >= 0 && i < eng::kDriveActions) keys_[i] = down;
}

void Input::SetPad(float steer, float throttle, float brake, bool handbrake) {
  pad_ = {std::clamp(throttle, 0.0f, 1.0f), std::clamp(brake, 0.0f, 1.0f), std::clamp(steer, -1.0f, 1.0f), handbrake};
}

eng::SteeringWheel* Input::ShownWheel(eng::World& w) const {
  const eng::TypeInfo* t = w.registry().Find<eng::SteeringWheel>();
  for (eng::Component* c : t ? w.InstancesOf(*t) : std::vector<eng::Component*>{})
    if (c->isActiveAndEnabled()) return static_cast<eng::SteeringWheel*>(c);
  return nullptr;
}

void Input::Apply(eng::World& w) {
  using A = eng::Action;
  auto key = [&](A a) { return keys_[static_cast<int>(a)]; };
  eng::ControlState keys{key(A::Throttle) ? 1.0f : 0.0f, key(A::Brake) ? 1.0f : 0.0f,
                         (key(A::SteerRight) ? 1.0f : 0.0f) - (key(A::SteerLeft) ? 1.0f : 0.0f), key(A::Handbrake)};
  eng::ControlState pad = pad_;
  // With the wheel on screen, keys and stick turn it as a finger would: the
  // player sees the wheel move, and the car steers from the wheel alone.
  eng::SteeringWheel* wheel = ShownWheel(w);
  bool held = std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.grab == Grab::Wheel; });
  if (eng::SteeringWheel* last = keyWheel_.get(); last && (last != wheel || held)) {
    if (!held) last->EndDrag();
    keyWheel_ = nullptr;
  }
  if (wheel && !held) {
    float steer = std::clamp(keys.steer + pad.steer, -1.0f, 1.0f);
    if (steer != 0) {
      float dt = w.time().unscaledDeltaTime > 0 ? w.time().unscaledDeltaTime : 1.0f / 60;
      float target = steer * wheel->maxAngle, most = 2 * wheel->returnSpeed * dt;
      wheel->BeginDrag();
      wheel->DragBy(std::clamp(target - wheel->angle, -most, most));
      keyWheel_ = wheel;
    } else if (keyWheel_.get() == wheel) {
      wheel->EndDrag();  // back to the middle by itself, as when a finger lets go
      keyWheel_ = nullptr;
    }
    keys.steer = pad.steer = 0;
  }
  eng::InputSlot(w, eng::InputSource::Keyboard) = keys;
  eng::InputSlot(w, eng::InputSource::Gamepad) = pad;
  if (hasTilt_) {
    const eng::TypeInfo* t = w.registry().Find<eng::MobileControls>();
    for (eng::Component* c : t ? w.InstancesOf(*t) : std::vector<eng::Component*>{})
      static_cast<eng::MobileControls*>(c)->tiltSteer = tilt_;
  }
}

}  // namespace front
