#include "platform/engine/object.h"

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace eng {

ObjRef::ObjRef(Object* o) {
  if (o) {
    p_ = o->weak_from_this();
    raw_ = o;
    set_ = true;
  }
}

Object* ObjRef::get() const { return (raw_ && !p_.expired()) ? raw_ : nullptr; }

World& Component::world() const { return object_->world(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!object_ || !object_->activeInHierarchy() || destroyed_) return;
  if (on) object_->world().ComponentBecameLive(*this);
  else object_->world().ComponentStoppedLive(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy();
}

Object::Object(World& w, std::string name) : world_(&w), name_(std::move(name)) {}
Object::~Object() = default;

Object* Object::FindChild(std::string_view n) const {
  for (auto* c : children_)
    if (c->name_ == n) return c;
  return nullptr;
}

Component* Object::GetByType(const TypeInfo& t) const {
  for (auto& c : components_)
    if (c->type_ == &t) return c.get();
  return nullptr;
}

bool Object::survivesLoads() const {
  for (const Object* o = this; o; o = o->parent_)
    if (o->survive_) return true;
  return false;
}

void Object::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  if (!placed_ || destroyed_) return;
  PropagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::PropagateActive(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  world_->ActivationChanged(*this);
  // Callbacks may reparent children; walk a copy.
  auto kids = children_;
  for (auto* c : kids)
    if (c->parent_ == this) c->PropagateActive(activeInHierarchy_);
}

void Object::SetParent(Object* p, bool keepWorldPose) {
  if (p == parent_) return;
  for (Object* a = p; a; a = a->parent_)
    if (a == this) return;  // would make a cycle
  Vec3 wp = position();
  Quat wr = rotation();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (keepWorldPose) {
    SetPosition(wp);
    SetRotation(wr);
  } else {
    Moved();
  }
  if (placed_ && !destroyed_) PropagateActive(p ? p->activeInHierarchy_ : true);
}

Vec3 Object::position() const {
  return parent_ ? parent_->position() + parent_->rotation() * localPos_ : localPos_;
}

Quat Object::rotation() const { return parent_ ? parent_->rotation() * localRot_ : localRot_; }

void Object::SetPosition(Vec3 p) {
  localPos_ = parent_ ? parent_->rotation().Inverse() * (p - parent_->position()) : p;
  Moved();
}

void Object::SetRotation(Quat q) {
  localRot_ = parent_ ? Normalized(parent_->rotation().Inverse() * q) : q;
  Moved();
}

void Object::Moved() {
  ++poseVersion_;
  for (auto* c : children_) c->Moved();
}

}  // namespace eng
