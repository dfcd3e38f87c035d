// Bullet shapes from the colliders' shape sizes. Each part of a record has a
// shape of its own, never shared: contacts and hits name the part by its shape.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_impl.h"

namespace eng {

using namespace physics_internal;

namespace physics_internal {

std::unique_ptr<btCollisionShape> MakeShape(const ShapeSize& k) {
  auto pos = [](float v) { return std::max(v, 1e-3f); };
  switch (k.kind) {
    case ShapeKind::Box:
      return std::make_unique<btBoxShape>(btVector3(pos(k.a) * 0.5f, pos(k.b) * 0.5f, pos(k.c) * 0.5f));
    case ShapeKind::Sphere: return std::make_unique<btSphereShape>(pos(k.a));
    case ShapeKind::Capsule: return std::make_unique<btCapsuleShape>(pos(k.a), std::max(0.0f, k.b - 2 * pos(k.a)));
    case ShapeKind::Cylinder: return std::make_unique<btCylinderShape>(btVector3(pos(k.a), pos(k.b) * 0.5f, pos(k.a)));
    case ShapeKind::None: break;
  }
  return std::make_unique<btSphereShape>(0.01f);
}

bool NearlyIdentity(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  btQuaternion q = t.getRotation();
  return o.length2() < 1e-12f && std::fabs(std::fabs(q.w()) - 1) < 1e-7f;
}

bool SameTransform(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
         std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1) < 1e-7f;
}

}  // namespace physics_internal

// Shape of a body from its parts: a lone part in the mass frame uses its
// shape directly, anything else goes into a compound.
void PhysicsSystem::Impl::BuildBodyShape(Rec& r) {
  auto* body = r.body();
  r.compound.reset();
  r.empty.reset();
  btCollisionShape* shape = nullptr;
  if (r.parts.empty()) {
    r.empty = std::make_unique<btEmptyShape>();
    shape = r.empty.get();
  } else if (r.parts.size() == 1 && NearlyIdentity(r.parts[0].local)) {
    shape = r.parts[0].shape.get();
  } else {
    r.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(r.parts.size()));
    for (auto& p : r.parts) r.compound->addChildShape(p.local, p.shape.get());
    shape = r.compound.get();
  }
  body->setCollisionShape(shape);
  if (!r.parts.empty()) {
    body->setFriction(r.parts[0].c ? r.parts[0].c->friction : 0.5f);
    body->setRestitution(r.parts[0].c ? r.parts[0].c->restitution : 0.0f);
  }
  r.mass = -1;  // inertia follows the shape
}

btTransform PhysicsSystem::Impl::LocalInBody(const Rec& r, const Collider& c) const {
  return ObjectBodyPose(r).inverse() * ColliderPose(c);
}

PhysicsSystem::Impl::Part PhysicsSystem::Impl::MakePart(Collider* c, uint64_t id) {
  Part p;
  p.c = c;
  p.id = id;
  p.key = c->Shape();
  p.center = c->center;
  p.obj = &c->object();
  p.shape = MakeShape(p.key);
  c->dirty = false;
  return p;
}

}  // namespace eng
