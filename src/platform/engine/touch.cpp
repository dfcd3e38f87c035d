/*
 * Passes pointer strokes on to the enabled DragHandler components of one object. The dragging flag
 * ties the calls together: BeginDrag sets it, Drag does nothing without it, and EndDrag clears it.
 */
#include "platform/engine/touch.h"

namespace eng {

namespace {
template <class F>
void ForHandlers(TouchArea& a, F&& f) {
  Object* o = a.receiver ? a.receiver.get() : &a.object();
  for (auto& c : o->components())
    if (c->isActiveAndEnabled())
      if (auto* h = dynamic_cast<DragHandler*>(c.get())) f(*h);
}
}  // namespace

void TouchArea::BeginDrag() {
  if (!isActiveAndEnabled()) return;
  dragging = true;
  ForHandlers(*this, [](DragHandler& h) { h.OnDragStart(); });
}

void TouchArea::Drag(float dx, float dy) {
  if (!dragging || !isActiveAndEnabled()) return;
  ForHandlers(*this, [&](DragHandler& h) { h.OnDrag(dx, dy); });
}

// Does not ask whether the area is enabled, because OnDisable calls it too. The flag is cleared
// before the handlers run, so an EndDrag made from inside one returns at once.
void TouchArea::EndDrag() {
  if (!dragging) return;
  dragging = false;
  ForHandlers(*this, [](DragHandler& h) { h.OnDragEnd(); });
}

void TouchArea::DragBy(std::string dxdy) {
  float v[2] = {0, 0};
  std::string err;
  if (ParseFloats(dxdy, v, 2, 2, err)) Drag(v[0], v[1]);
}

void TouchArea::OnDisable() { EndDrag(); }

void TouchArea::Describe(TypeBuilder<TouchArea>& t) {
  t.Field("receiver", &TouchArea::receiver)
      .Field("dragging", &TouchArea::dragging)
      .Op("BeginDrag", &TouchArea::BeginDrag)
      .Op("DragBy", &TouchArea::DragBy)
      .Op("EndDrag", &TouchArea::EndDrag);
}

void Swipe::Describe(TypeBuilder<Swipe>& t) { t.Field("onLeft", &Swipe::onLeft).Field("onRight", &Swipe::onRight); }

}  // namespace eng
