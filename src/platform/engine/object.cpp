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

// The raw pointer is handed out only while the weak one is alive. After the object is gone this
// gives null, though everSet stays true.
Object* ObjRef::get() const { return (raw_ && !p_.expired()) ? raw_ : nullptr; }

World& Component::world() const { return object_->world(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  // Set before the world is called, so isActiveAndEnabled already gives the new answer there. On
  // an inactive object the flag is only stored.
  enabled_ = on;
  if (!object_ || !object_->activeInHierarchy() || destroyed_) return;
  if (on) object_->world().ComponentBecameLive(*this);
  else object_->world().ComponentStoppedLive(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

Object::Object(World& w, std::string name) : world_(&w), name_(std::move(name)) {}
Object::~Object() = default;

Object* Object::FindChild(std::string_view n) const {
  for (auto* c : children_)
    if (c->name_ == n) return c;
  return nullptr;
}

Component* Object::GetByType(const TypeInfo& t) const {
  // Compares the exact type, unlike Get, whose dynamic_cast also accepts derived classes.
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
  // Depth first, parents before children, with a stack of its own rather
  // than the call stack, so a deep tree cannot overflow it.
  struct Frame {
    Object* o;
    std::vector<Object*> kids;  // callbacks may reparent children; walk a copy
    size_t next = 0;
  };
  auto enter = [](Object* o, bool parentOn, std::vector<Frame>& stack) {
    bool now = parentOn && o->activeSelf_;
    // No change here means none below, so the branch is skipped. A child switched off by itself
    // stays off when its parent comes on.
    if (now == o->activeInHierarchy_) return;
    o->activeInHierarchy_ = now;
    o->world_->ActivationChanged(*o);
    stack.push_back({o, o->children_});
  };
  std::vector<Frame> stack;
  enter(this, parentActive, stack);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.kids.size()) {
      stack.pop_back();
      continue;
    }
    // The child is taken and the index advanced before enter, whose push may move the frames and
    // leave f dangling. A child that a callback has moved to another parent is passed over.
    Object* c = f.kids[f.next++];
    if (c->parent_ == f.o) enter(c, f.o->activeInHierarchy_, stack);
  }
}

void Object::SetParent(Object* p, bool keepWorldPose) {
  if (p == parent_) return;
  for (Object* a = p; a; a = a->parent_)
    if (a == this) return;  // would make a cycle
  // Read before the links change, since both are worked out through parent_.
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

// The same sums as a recursion from the root down (bit for bit), with the
// chain of ancestors kept on the side, so a deep tree cannot overflow the stack.
namespace {
// Calls step on each object from the root down to o. The nearest 32 sit in a local array, so usual
// depths allocate nothing. In a chain of 40, the 8 nearest the root go to the vector and are
// visited first.
template <class F>
void FromRoot(const Object* o, F&& step) {
  const Object* near[32];
  size_t n = 0;
  std::vector<const Object*> far;
  for (const Object* a = o; a; a = a->parent()) {
    if (n < 32) near[n++] = a;
    else far.push_back(a);
  }
  for (size_t i = far.size(); i-- > 0;) step(*far[i]);
  for (size_t i = n; i-- > 0;) step(*near[i]);
}
}  // namespace

Vec3 Object::position() const {
  if (!parent_) return localPos_;
  Vec3 p{};
  Quat q{};
  bool first = true;
  FromRoot(this, [&](const Object& a) {
    if (first) {
      p = a.localPos_;
      q = a.localRot_;
      first = false;
    } else {
      // The position must come before the rotation, because a local offset is measured in the
      // parent's frame. Under a parent at (10, 0, 0) with a yaw of 90, a local (0, 0, 1) lands at
      // (11, 0, 0).
      p = p + q * a.localPos_;
      q = q * a.localRot_;
    }
  });
  return p;
}

Quat Object::rotation() const {
  if (!parent_) return localRot_;
  Quat q{};
  bool first = true;
  FromRoot(this, [&](const Object& a) {
    q = first ? a.localRot_ : q * a.localRot_;
    first = false;
  });
  return q;
}

void Object::SetPosition(Vec3 p) {
  // Undoes that sum: the offset from the parent is turned back by the parent's rotation.
  localPos_ = parent_ ? parent_->rotation().Inverse() * (p - parent_->position()) : p;
  Moved();
}

void Object::SetRotation(Quat q) {
  localRot_ = parent_ ? Normalized(parent_->rotation().Inverse() * q) : q;
  Moved();
}

void Object::SetTag(std::string t) {
  tag_ = std::move(t);
  world_->tagsStale_ = true;
}

void Object::Moved() {
  ++poseVersion_;
  if (watchers_) ++world_->watchedMoves_;
  if (children_.empty()) return;  // most moves, and no list to make
  // One list kept for the thread: a car moves its wheels every step, and this
  // ran a heap allocation each time. Nothing below calls back, so it is never reentered.
  static thread_local std::vector<Object*> todo;
  todo.assign(children_.begin(), children_.end());
  while (!todo.empty()) {
    Object* o = todo.back();
    todo.pop_back();
    ++o->poseVersion_;
    if (o->watchers_) ++world_->watchedMoves_;
    todo.insert(todo.end(), o->children_.begin(), o->children_.end());
  }
}

}  // namespace eng
