// One record per Bullet object (a body, a static collider, a trigger volume),
// kept in line with the live components: registration as they come and go,
// and the reconcile that builds, rebuilds and drops records before a step.
#include <algorithm>

#include "platform/physics/physics_impl.h"

namespace eng {

using namespace physics_internal;

PhysicsSystem::Impl::Impl() {
  world.setGravity(btVector3(gravity.x, gravity.y, gravity.z));
  // Only what moves gets new bounds each step; static ones are moved by hand.
  world.setForceUpdateAllAabbs(false);
  // Same inputs, same bits: no solver randomisation, no deactivation.
  world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
}

PhysicsSystem::Impl::~Impl() {
  for (auto& r : recs)
    if (r->inWorld) RemoveFromWorld(*r);
}

void PhysicsSystem::Impl::ColliderChanged(Collider& c) {
  scene = &c.world();
  bool live = c.isActiveAndEnabled() && !c.object().destroyed();
  bool known = colliderIds.count(&c) > 0;
  // A live collider told again has changed in place (MarkDirty): it is
  // rebuilt under a new id.
  if (known) Unregister(c);
  if (live) {
    uint64_t id = nextId++;
    colliderIds[&c] = id;
    colliders.push_back({&c, id, c.object().shared_from_this()});
  }
  dirty = true;
}

void PhysicsSystem::Impl::Unregister(Collider& c) {
  auto it = colliderIds.find(&c);
  uint64_t id = it->second;
  colliderIds.erase(it);
  // Forget it at once: the component may be gone before the next step.
  if (auto s = soloRecs.find(id); s != soloRecs.end()) DestroyRec(s->second);
  for (auto& r : recs)
    for (auto& p : r->parts)
      if (p.id == id) p.c = nullptr;
  std::erase_if(colliders, [&](const LiveCollider& l) { return l.id == id; });  // last: it holds the object
}

void PhysicsSystem::Impl::BodyChanged(RigidBody& rb) {
  scene = &rb.world();
  bool live = rb.isActiveAndEnabled() && !rb.object().destroyed();
  if (live && !liveBodies.count(&rb)) {
    liveBodies.insert(&rb);
    bodies.push_back({&rb, rb.object().shared_from_this()});
  } else if (!live && liveBodies.count(&rb)) {
    liveBodies.erase(&rb);
    std::erase_if(bodies, [&](const LiveBody& b) { return b.rb == &rb; });
    if (auto r = bodyRecs.find(&rb); r != bodyRecs.end()) DestroyRec(r->second);
  }
  dirty = true;
}

void PhysicsSystem::Impl::RemoveFromWorld(Rec& r) {
  if (!r.inWorld) return;
  if (r.kind == Kind::Trigger) world.removeCollisionObject(r.co.get());
  else world.removeRigidBody(r.body());
  r.inWorld = false;
}

void PhysicsSystem::Impl::AddToWorld(Rec& r) {
  if (r.kind == Kind::Trigger) world.addCollisionObject(r.co.get(), r.group, r.mask);
  else world.addRigidBody(r.body(), r.group, r.mask);
  r.inWorld = true;
}

void PhysicsSystem::Impl::DestroyRec(Rec* r) {
  RemoveFromWorld(*r);
  if (r->rb) {
    if (r->rb->body == r->co.get()) r->rb->body = nullptr;
    bodyRecs.erase(r->rb);
  } else {
    for (auto& p : r->parts) soloRecs.erase(p.id);
    if (!r->owner) r->obj->Unwatch();
  }
  listsStale = true;
  std::erase_if(recs, [r](const std::unique_ptr<Rec>& x) { return x.get() == r; });
}

void PhysicsSystem::Impl::SetTriggerGroups(Rec& r) {
  bool moving = r.owner != nullptr;
  r.group = moving ? kGroupTriggerMoving : kGroupTriggerStatic;
  r.mask = moving ? kGroupAll : (kGroupDynamic | kGroupKinematic | kGroupTriggerMoving | kGroupQuery);
}

void PhysicsSystem::Impl::SetGroups(Rec& r) {
  bool solid = false;
  for (auto& p : r.parts) solid |= p.c != nullptr;
  switch (r.kind) {
    case Kind::Dynamic:
      r.group = kGroupDynamic;
      r.mask = kGroupAll;
      break;
    case Kind::Static:
      r.group = kGroupStatic;
      r.mask = kGroupDynamic | kGroupTriggerMoving | kGroupQuery;
      break;
    case Kind::Kinematic:
      r.group = kGroupKinematic;
      r.mask = kGroupDynamic | kGroupTriggerStatic | kGroupTriggerMoving | kGroupQuery;
      break;
    case Kind::Trigger: break;  // set by the caller
  }
  if (r.kind != Kind::Trigger && !solid) r.group = r.mask = 0;  // a body with no solid collider
}

// The nearest live body at or above `o`.
RigidBody* PhysicsSystem::Impl::OwnerBody(const Object* o) const {
  for (; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* rb = dynamic_cast<RigidBody*>(c.get()); rb && liveBodies.count(rb)) return rb;
  return nullptr;
}

PhysicsSystem::Impl::Rec* PhysicsSystem::Impl::NewBodyRec(RigidBody& rb) {
  auto r = std::make_unique<Rec>();
  r->kind = Kind::Dynamic;  // the first sync switches it when kinematic
  r->rb = &rb;
  r->obj = &rb.object();
  r->com = rb.centerOfMass;
  btTransform pose = ToBt(r->obj->position() + r->obj->rotation() * r->com, r->obj->rotation());
  r->empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, r->empty.get());
  ci.m_startWorldTransform = pose;
  auto body = std::make_unique<btRigidBody>(ci);
  body->setActivationState(DISABLE_DEACTIVATION);
  body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  r->co = std::move(body);
  r->seen = r->obj->poseVersion();
  r->frozen = pose;
  r->constraints = 0;
  rb.body = r->co.get();
  ++rb.bodyVersion;
  listsStale = true;
  Rec* raw = r.get();
  raw->co->setUserPointer(raw);
  bodyRecs[&rb] = raw;
  recs.push_back(std::move(r));
  return raw;
}

PhysicsSystem::Impl::Rec* PhysicsSystem::Impl::NewSoloRec(Collider& c, uint64_t id) {
  auto r = std::make_unique<Rec>();
  r->kind = c.isTrigger ? Kind::Trigger : Kind::Static;
  r->obj = &c.object();
  r->parts.push_back(MakePart(&c, id));
  btTransform pose = ColliderPose(c);
  if (r->kind == Kind::Trigger) {
    auto co = std::make_unique<btCollisionObject>();
    co->setCollisionShape(r->parts[0].shape.get());
    co->setWorldTransform(pose);
    co->setCollisionFlags(co->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                          btCollisionObject::CF_KINEMATIC_OBJECT);
    co->setActivationState(DISABLE_DEACTIVATION);
    r->co = std::move(co);
    r->owner = OwnerBody(r->obj);
    SetTriggerGroups(*r);
  } else {
    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, r->parts[0].shape.get());
    ci.m_startWorldTransform = pose;
    ci.m_friction = c.friction;
    ci.m_restitution = c.restitution;
    r->co = std::make_unique<btRigidBody>(ci);
    SetGroups(*r);
  }
  r->seen = r->obj->poseVersion();
  r->parts[0].seen = r->seen;
  if (!r->owner) r->obj->Watch();
  listsStale = true;
  Rec* raw = r.get();
  raw->co->setUserPointer(raw);
  soloRecs[id] = raw;
  AddToWorld(*raw);
  recs.push_back(std::move(r));
  return raw;
}

// Brings the records in line with the live components.
void PhysicsSystem::Impl::Reconcile() {
  if (!dirty) return;
  dirty = false;
  for (auto& r : recs) r->wanted = false;
  // Bodies first, in registration order.
  std::unordered_map<const RigidBody*, std::vector<const LiveCollider*>> wantParts;
  for (auto& b : bodies) {
    Rec* r = bodyRecs.count(b.rb) ? bodyRecs[b.rb] : NewBodyRec(*b.rb);
    r->wanted = true;
    wantParts[b.rb];
  }
  for (auto& lc : colliders) {
    if (lc.c->isTrigger) continue;
    if (RigidBody* rb = OwnerBody(&lc.c->object())) wantParts[rb].push_back(&lc);
  }
  for (auto& b : bodies) {
    Rec& r = *bodyRecs[b.rb];
    auto& want = wantParts[b.rb];
    bool same = r.inWorld && !r.rebuild && want.size() == r.parts.size() && r.com == b.rb->centerOfMass;
    for (size_t i = 0; same && i < want.size(); ++i)
      same = r.parts[i].id == want[i]->id && r.parts[i].c && r.parts[i].key == want[i]->c->Shape() &&
             r.parts[i].center == want[i]->c->center;
    if (same) continue;
    // Parts are laid out anew; the body keeps its pose and velocity.
    RemoveFromWorld(r);
    r.rebuild = false;
    r.com = b.rb->centerOfMass;
    r.compound.reset();
    r.body()->setCollisionShape(nullptr);
    r.parts.clear();
    for (auto* lc : want) {
      Part p = MakePart(lc->c, lc->id);
      p.local = LocalInBody(r, *lc->c);
      p.seen = lc->c->object().poseVersion();
      r.parts.push_back(std::move(p));
    }
    BuildBodyShape(r);
    SetGroups(r);
    AddToWorld(r);
  }
  // Static colliders and triggers.
  for (auto& lc : colliders) {
    bool trig = lc.c->isTrigger;
    if (!trig && OwnerBody(&lc.c->object())) continue;
    auto it = soloRecs.find(lc.id);
    if (it != soloRecs.end() && (it->second->kind == Kind::Trigger) != trig) {
      DestroyRec(it->second);
      it = soloRecs.end();
    }
    Rec* r = it != soloRecs.end() ? it->second : NewSoloRec(*lc.c, lc.id);
    if (r->kind == Kind::Trigger) {
      // A trigger starts or stops riding a body when bodies come and go.
      RigidBody* owner = OwnerBody(r->obj);
      if (owner != r->owner) {
        RemoveFromWorld(*r);
        if (!r->owner) r->obj->Unwatch();
        if (!owner) r->obj->Watch();
        listsStale = true;
        r->owner = owner;
        SetTriggerGroups(*r);
        AddToWorld(*r);
      }
    }
    r->wanted = true;
  }
  std::vector<Rec*> gone;
  for (auto& r : recs)
    if (!r->wanted) gone.push_back(r.get());
  for (Rec* r : gone) DestroyRec(r);
}

}  // namespace eng
