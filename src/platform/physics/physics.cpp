/*
 * Component side of the physics: enable, disable and dirty calls are passed on to the
 * PhysicsSystem of the component's world, while the setters here only store values on the
 * component. The system is looked up on every call, and in a world without one those notices do
 * nothing. The Describe functions list the fields the registry knows, and RegisterPhysicsTypes
 * enters the types under their names.
 */
#include "platform/physics/physics.h"

namespace eng {

namespace {
PhysicsSystem* SystemOf(const Component& c) { return c.world().FindSystem<PhysicsSystem>(); }
}  // namespace

PhysicsWorld* Physics(World& w) { return w.FindSystem<PhysicsSystem>(); }

// The step also writes this field, so the flag tells a value set here from one read back.
void RigidBody::SetVelocity(Vec3 v) {
  velocity = v;
  velocityDirty = true;
}

// Forces add up for the next step: two calls with 10 N along x leave 20 N pending.
void RigidBody::AddForce(Vec3 f) { pendingForce += f; }

void RigidBody::OnEnable() {
  if (auto* s = SystemOf(*this)) s->BodyChanged(*this);
}
void RigidBody::OnDisable() {
  if (auto* s = SystemOf(*this)) s->BodyChanged(*this);
}

void RigidBody::Describe(TypeBuilder<RigidBody>& t) {
  t.Field("mass", &RigidBody::mass)
      .Field("drag", &RigidBody::drag)
      .Field("angularDrag", &RigidBody::angularDrag)
      .Field("useGravity", &RigidBody::useGravity)
      .Field("kinematic", &RigidBody::kinematic)
      .Field("constraints", &RigidBody::constraints)
      .Field("centerOfMass", &RigidBody::centerOfMass)
      .Field("velocity", &RigidBody::velocity)
      .Field("angularVelocity", &RigidBody::angularVelocity);
}

// The flag is set even while the object is inactive, so the change is not lost; the system then
// hears of the collider through OnEnable.
void Collider::MarkDirty() {
  dirty = true;
  if (object().activeInHierarchy())
    if (auto* s = SystemOf(*this)) s->ColliderChanged(*this);
}
void Collider::OnEnable() {
  if (auto* s = SystemOf(*this)) s->ColliderChanged(*this);
}
void Collider::OnDisable() {
  if (auto* s = SystemOf(*this)) s->ColliderChanged(*this);
}

void Collider::Describe(TypeBuilder<Collider>& t) {
  t.Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Field("friction", &Collider::friction)
      .Field("restitution", &Collider::restitution);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) { t.Inherit<Collider>().Field("size", &BoxCollider::size); }
void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
  t.Inherit<Collider>().Field("radius", &SphereCollider::radius);
}
void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
  t.Inherit<Collider>().Field("radius", &CapsuleCollider::radius).Field("height", &CapsuleCollider::height);
}
void CylinderCollider::Describe(TypeBuilder<CylinderCollider>& t) {
  t.Inherit<Collider>().Field("radius", &CylinderCollider::radius).Field("height", &CylinderCollider::height);
}

void RegisterPhysicsTypes(Registry& r) {
  // The base is registered for its fields only (no create: it is abstract in use).
  r.Register<Collider>("Collider");
  r.Register<RigidBody>("RigidBody");
  r.Register<BoxCollider>("BoxCollider");
  r.Register<SphereCollider>("SphereCollider");
  r.Register<CapsuleCollider>("CapsuleCollider");
  r.Register<CylinderCollider>("CylinderCollider");
}

}  // namespace eng
