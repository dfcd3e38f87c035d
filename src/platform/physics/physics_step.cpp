// The fixed steps: the components' state into Bullet, the step, poses and
// velocities back into the components, then the contact events.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/physics/physics_impl.h"

namespace eng {

using namespace physics_internal;

// The flags for X, Y and Z must be neighbouring bits from firstBit up; a set bit gives 0 and
// blocks that axis. Mask 5 with firstBit 1 gives (0, 1, 0).
btVector3 PhysicsSystem::Impl::Factor(int32_t mask, int firstBit) {
  return btVector3((mask & (firstBit << 0)) ? 0 : 1, (mask & (firstBit << 1)) ? 0 : 1,
                   (mask & (firstBit << 2)) ? 0 : 1);
}

// Bullet files a body by its flags and group when it is added, so the body leaves the world before
// they change and returns after.
void PhysicsSystem::Impl::SwitchKind(Rec& r, bool kinematic) {
  RemoveFromWorld(r);
  btRigidBody* b = r.body();
  if (kinematic) {
    r.kind = Kind::Kinematic;
    b->setMassProps(0, btVector3(0, 0, 0));
    // Mass 0 makes Bullet mark the body static, so that flag is cleared again here in favour of
    // the kinematic one.
    b->setCollisionFlags((b->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                         btCollisionObject::CF_KINEMATIC_OBJECT);
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    // Bullet reads a kinematic body's pose from its motion state at each step and works out its
    // velocity from the movement.
    r.motion = std::make_unique<btDefaultMotionState>(b->getWorldTransform());
    b->setMotionState(r.motion.get());
    r.rb->velocity = r.readVelocity = {};
    r.rb->angularVelocity = {};
  } else {
    r.kind = Kind::Dynamic;
    b->setMotionState(nullptr);
    r.motion.reset();
    b->setCollisionFlags(b->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    // This no longer matches the component's mass, so SyncBody, which called this, sets mass and
    // inertia next.
    r.mass = -1;
  }
  r.kinMoving = false;
  SetGroups(r);
  AddToWorld(r);
}

void PhysicsSystem::Impl::SyncBody(Rec& r) {
  RigidBody& rb = *r.rb;
  btRigidBody* b = r.body();
  if (rb.kinematic != (r.kind == Kind::Kinematic)) SwitchKind(r, rb.kinematic);
  if (r.kind == Kind::Dynamic && rb.mass != r.mass) {
    // Bullet sorts static and moving bodies when they are added: re-add.
    bool was = r.inWorld;
    RemoveFromWorld(r);
    // The record keeps the unclamped mass below, so a component mass of 0 is applied once as
    // 0.0001 and not again at each step.
    float m = std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    b->getCollisionShape()->calculateLocalInertia(m, inertia);
    // With no shape to measure, the inertia is that of a solid sphere of radius 1: mass 10 gives 4
    // about each axis.
    if (r.parts.empty()) inertia = btVector3(m, m, m) * 0.4f;
    b->setMassProps(m, inertia);
    b->updateInertiaTensor();
    r.mass = rb.mass;
    if (was) AddToWorld(r);
  }
  if (rb.drag != r.drag || rb.angularDrag != r.angularDrag) {
    b->setDamping(std::clamp(rb.drag, 0.0f, 1.0f), std::clamp(rb.angularDrag, 0.0f, 1.0f));
    r.drag = rb.drag;
    r.angularDrag = rb.angularDrag;
  }
  // Bodies are flagged to ignore the world's gravity, so a change of gravity or useGravity reaches
  // them through here.
  btVector3 g = rb.useGravity && r.kind == Kind::Dynamic ? physics_internal::ToBt(gravity) : btVector3(0, 0, 0);
  if (b->getGravity() != g) b->setGravity(g);
  if (rb.constraints != r.constraints) {
    int32_t m = rb.constraints;
    b->setLinearFactor(Factor(m, kFreezePositionX));
    b->setAngularFactor(Factor(m, kFreezeRotationX));
    b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
    b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
    r.frozen = b->getWorldTransform();
    r.frozenAt = r.obj->position();
    r.constraints = m;
  }
  // SetVelocity, or a write to the field itself (the console's `set`).
  if (rb.velocityDirty || !(rb.velocity == r.readVelocity)) {
    rb.velocityDirty = false;
    // WriteBack stores the same velocity in the field and in readVelocity, so a difference means
    // the field was written since. Only a dynamic body takes it.
    if (r.kind == Kind::Dynamic) b->setLinearVelocity(physics_internal::ToBt(rb.velocity) * b->getLinearFactor());
  }
  if (!(rb.pendingForce == Vec3{})) {
    if (r.kind == Kind::Dynamic) b->applyCentralForce(physics_internal::ToBt(rb.pendingForce));
    // Cleared for kinematic bodies too, so forces don't pile up until the body turns dynamic. With
    // several steps in a frame, the first uses the force up.
    rb.pendingForce = {};
  }
}

// A static collider or trigger follows its object.
void PhysicsSystem::Impl::MoveSolo(Rec& r) {
  if (r.obj->poseVersion() == r.seen || !r.parts[0].c) return;
  r.seen = r.obj->poseVersion();
  r.co->setWorldTransform(ColliderPose(*r.parts[0].c));
  if (r.inWorld) world.updateSingleAabb(r.co.get());
}

void PhysicsSystem::Impl::MakeLists() {
  if (!listsStale) return;
  listsStale = false;
  bodyList.clear();
  soloList.clear();
  riderList.clear();
  for (auto& r : recs) {
    if (r->rb) {
      bodyList.push_back(r.get());
      continue;
    }
    soloList.push_back(r.get());
    if (r->owner) riderList.push_back(r.get());
  }
  soloSynced = ~0ull;  // a rider that stopped riding may stand elsewhere now
}

// Every static collider and trigger where its object stands, in creation
// order (Bullet's broadphase keeps the order it was told things in).
void PhysicsSystem::Impl::PlaceSolos() {
  MakeLists();
  bool all = !scene || scene->watchedMoves() != soloSynced;
  for (Rec* r : all ? soloList : riderList) MoveSolo(*r);
  if (scene) soloSynced = scene->watchedMoves();
}

// Bullet's body origin is the centre of mass: an unturned object at (1, 0, 0) with com (0, 0.5, 0)
// gives (1, 0.5, 0). WriteBack does the reverse.
btTransform PhysicsSystem::Impl::ObjectBodyPose(const Rec& r) const {
  Quat q = r.obj->rotation();
  return ToBt(r.obj->position() + q * r.com, q);
}

// Poses the scene set since the last step: teleports, animation, parents.
void PhysicsSystem::Impl::SyncPoses(int stepIndex, int stepCount) {
  PlaceSolos();
  for (Rec* rp : bodyList) {
    Rec& r = *rp;
    btRigidBody* b = r.body();
    if (r.kind == Kind::Kinematic) {
      // The frame's whole movement is caught at the first step and spread over all of them: with 4
      // steps the targets lie at 0.25, 0.5, 0.75 and 1 of the way.
      if (stepIndex == 0) {
        btTransform now = b->getWorldTransform();
        r.kinFrom = now;
        r.kinTo = r.obj->poseVersion() != r.seen ? ObjectBodyPose(r) : now;
        r.seen = r.obj->poseVersion();
        r.kinMoving = !(r.kinFrom == r.kinTo);
      }
      btTransform target = r.kinTo;
      if (r.kinMoving && stepCount > 1) {
        float t = static_cast<float>(stepIndex + 1) / static_cast<float>(stepCount);
        target.setOrigin(r.kinFrom.getOrigin().lerp(r.kinTo.getOrigin(), t));
        target.setRotation(r.kinFrom.getRotation().slerp(r.kinTo.getRotation(), t));
      }
      r.motion->setWorldTransform(target);
    } else if (r.obj->poseVersion() != r.seen) {
      // Moved by the scene: a teleport that keeps the velocity.
      btTransform pose = ObjectBodyPose(r);
      b->setWorldTransform(pose);
      b->setInterpolationWorldTransform(pose);
      // Frozen axes must be held at the new place, or WriteBack would pull the body back to the
      // old one.
      r.frozen = pose;
      r.frozenAt = r.obj->position();
      r.seen = r.obj->poseVersion();
    }
    // Child colliders that moved against their body.
    std::optional<btTransform> toBody;  // the same for every part: made once
    for (auto& p : r.parts) {
      if (!p.c || p.obj == r.obj || p.obj->poseVersion() == p.seen) continue;
      p.seen = p.obj->poseVersion();
      if (!toBody) toBody = ObjectBodyPose(r).inverse();
      btTransform local = *toBody * ColliderPose(*p.c);
      // A child carried along by its parent can have a new pose version but the same place in the
      // body, so nothing needs changing.
      if (SameTransform(local, p.local)) continue;
      p.local = local;
      if (r.compound) {
        for (int i = 0; i < r.compound->getNumChildShapes(); ++i)
          if (r.compound->getChildShape(i) == p.shape.get()) r.compound->updateChildTransform(i, local, true);
      } else {
        // The lone shape sits directly in the mass frame and can't hold an offset. Step sees dirty
        // and reconciles again before Bullet steps.
        dirty = r.rebuild = true;  // needs a compound now
      }
    }
  }
}

void PhysicsSystem::Impl::WriteBack() {
  MakeLists();
  for (Rec* rp : bodyList) {
    Rec& r = *rp;
    if (r.kind != Kind::Dynamic) {
      if (r.kind == Kind::Kinematic) {
        r.rb->velocity = r.readVelocity = FromBt(r.body()->getLinearVelocity());
        r.rb->angularVelocity = FromBt(r.body()->getAngularVelocity());
      }
      continue;
    }
    btRigidBody* b = r.body();
    const btTransform& t = b->getWorldTransform();
    Quat q = Normalized(FromBt(t.getRotation()));
    Vec3 p = FromBt(t.getOrigin()) - q * r.com;
    if (int32_t m = r.constraints) {
      // Frozen axes hold the object's values exactly (its origin, not the
      // centre of mass, which swings round it when the body turns).
      if ((m & kFreezeRotation) == kFreezeRotation) q = FromBt(r.frozen.getRotation());
      if (m & kFreezePositionX) p.x = r.frozenAt.x;
      if (m & kFreezePositionY) p.y = r.frozenAt.y;
      if (m & kFreezePositionZ) p.z = r.frozenAt.z;
      btTransform fixed = ToBt(p + q * r.com, q);
      // The matrix is copied as it was, since going through a quaternion and back could change its
      // last bits.
      if ((m & kFreezeRotation) == kFreezeRotation) fixed.setBasis(r.frozen.getBasis());
      b->setWorldTransform(fixed);
      b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
      b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
    }
    r.obj->SetPosition(p);
    r.obj->SetRotation(q);
    // Taken after the writes, so the next SyncPoses doesn't mistake them for a teleport.
    r.seen = r.obj->poseVersion();
    r.rb->velocity = r.readVelocity = FromBt(b->getLinearVelocity());
    r.rb->angularVelocity = FromBt(b->getAngularVelocity());
  }
}

void PhysicsSystem::Impl::Step(World& w, float h, int i, int n) {
  Reconcile();
  MakeLists();
  // SyncBody must precede SyncPoses, which writes to the motion state that SwitchKind makes for a
  // kinematic body.
  for (Rec* r : bodyList) SyncBody(*r);
  SyncPoses(i, n);
  if (dirty) Reconcile();
  for (auto* l : listeners) l->PreStep(w, h);
  // With 0 substeps Bullet takes a single step of h and keeps no time of its own.
  world.stepSimulation(h, 0, h);
  ++steps;
  WriteBack();
  for (auto* l : listeners) l->PostStep(w, h);
  Contacts(w);
}

void PhysicsSystem::Impl::Fixed(World& w, float gameDt) {
  scene = &w;
  const Time& t = w.time();
  frameSteps = 0;
  float h = t.fixedDeltaTime * t.timeScale;
  if (!(h > 0) || !(gameDt > 0)) return;
  acc += gameDt;
  // The small allowance counts a step that rounding left just short: 0.99999 steps become 1. With
  // h 0.02 and 0.05 saved up, two steps run and 0.01 stays for later.
  int n = static_cast<int>(std::floor(acc / h + 1e-4));
  if (n <= 0) return;
  int cap = std::max(1, maxSteps);
  if (n > cap) {
    n = cap;
    acc = 0;  // drop the backlog rather than fall further behind
  } else {
    acc = std::max(0.0, acc - n * static_cast<double>(h));
  }
  for (int i = 0; i < n; ++i) Step(w, h, i, n);
  frameSteps = n;
}

// ---------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>()) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::FixedUpdate(World& w, float gameDt) {
  impl_->maxSteps = maxStepsPerFrame;
  impl_->gravity = gravity;
  impl_->Fixed(w, gameDt);
}

// Only leftover time is dropped here; records go as their components unregister.
void PhysicsSystem::OnSceneUnloaded(World&) { impl_->acc = 0; }

uint64_t PhysicsSystem::stepCount() const { return impl_->steps; }
int PhysicsSystem::lastFrameSteps() const { return impl_->frameSteps; }
void PhysicsSystem::ColliderChanged(Collider& c) { impl_->ColliderChanged(c); }
void PhysicsSystem::BodyChanged(RigidBody& b) { impl_->BodyChanged(b); }

// ---- access for the vehicle package ----------------------------------------

namespace physics_internal {

btDiscreteDynamicsWorld& BulletWorld(PhysicsSystem& s) { return s.impl().world; }
// The listener is not owned and must be removed before it dies.
void AddStepListener(PhysicsSystem& s, StepListener* l) { s.impl().listeners.push_back(l); }
// Not to be called from PreStep or PostStep, since Step is then walking this very list.
void RemoveStepListener(PhysicsSystem& s, StepListener* l) { std::erase(s.impl().listeners, l); }

// Null for static colliders and triggers. The object must carry a Rec in its user pointer.
RigidBody* BodyComponentOf(const btCollisionObject* co) { return PhysicsSystem::Impl::RecOf(co)->rb; }
RigidBody* RiddenBodyOf(const btCollisionObject* co) { return PhysicsSystem::Impl::RecOf(co)->owner; }

}  // namespace physics_internal

}  // namespace eng
