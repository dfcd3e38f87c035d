// Rays and box overlaps against the world as of the last step.
#include <algorithm>

#include "platform/physics/physics_impl.h"

namespace eng {

using namespace physics_internal;

// Reconcile goes first, because it may add or drop records and PlaceSolos then walks lists made
// from them. Existing bodies are not moved to their objects here, so a query meets them where
// Bullet has them.
void PhysicsSystem::Impl::PrepareQuery() {
  Reconcile();
  PlaceSolos();
}

bool PhysicsSystem::Impl::Usable(const btCollisionObject* co, const QueryOptions& o) const {
  const Rec& r = *RecOf(co);
  if (r.kind == Kind::Trigger && !o.hitTriggers) return false;
  // A body's own record matches by rb and a trigger riding it by owner, so ignoring a body covers
  // both.
  if (o.ignore && (r.rb == o.ignore || r.owner == o.ignore)) return false;
  return true;
}

namespace {

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& a, const btVector3& b, const PhysicsSystem::Impl& s, const QueryOptions& o)
      : ClosestRayResultCallback(a, b), sys(s), opts(o) {
    // A body without solid colliders has group and mask 0, so the base filter drops it before
    // Usable is asked.
    m_collisionFilterGroup = kGroupQuery;
    m_collisionFilterMask = kGroupAll;
  }
  bool needsCollision(btBroadphaseProxy* p) const override {
    return ClosestRayResultCallback::needsCollision(p) &&
           sys.Usable(static_cast<const btCollisionObject*>(p->m_clientObject), opts);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // For a compound, Bullet puts the child's index in m_triangleIndex; a plain shape comes
    // without shape info and gives -1. Bullet reports a hit only when it is closer than the last,
    // so the index kept belongs to the closest one.
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
  const PhysicsSystem::Impl& sys;
  const QueryOptions& opts;
  int child = -1;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(const btCollisionObject* self, const PhysicsSystem::Impl& s, const QueryOptions& o)
      : me(self), sys(s), opts(o) {
    m_collisionFilterGroup = kGroupQuery;
    m_collisionFilterMask = kGroupAll;
  }
  bool needsCollision(btBroadphaseProxy* p) const override {
    return ContactResultCallback::needsCollision(p) &&
           sys.Usable(static_cast<const btCollisionObject*>(p->m_clientObject), opts);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // Bullet can also report points that are still apart. A gap of 0.01 is dropped, while 0.00005
    // or a negative distance, which is penetration, counts as touching.
    if (cp.getDistance() > 1e-4f) return 0;
    // The probe may come as either side of the pair, so the other object must be taken with the
    // index from its own side.
    bool meFirst = w0->getCollisionObject() == me;
    const btCollisionObject* other = meFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    hits.emplace_back(other, meFirst ? i1 : i0);
    return 0;
  }
  const btCollisionObject* me;
  const PhysicsSystem::Impl& sys;
  const QueryOptions& opts;
  std::vector<std::pair<const btCollisionObject*, int>> hits;
};

}  // namespace

bool PhysicsSystem::Raycast(Vec3 from, Vec3 dir, float maxDistance, RayHit& hit, const QueryOptions& o) {
  Vec3 d = Normalized(dir);
  // Written as a negation so that a NaN distance is refused too.
  if (!(maxDistance > 0) || Length(d) == 0) return false;
  impl_->PrepareQuery();
  btVector3 a = physics_internal::ToBt(from), b = physics_internal::ToBt(from + d * maxDistance);
  RayCallback cb(a, b, *impl_, o);
  impl_->world.rayTest(a, b, cb);
  if (!cb.hasHit()) return false;
  auto& rec = *Impl::RecOf(cb.m_collisionObject);
  hit.collider = impl_->PartCollider(rec, cb.child);
  hit.object = hit.collider ? &hit.collider->object() : rec.obj;
  hit.body = rec.rb ? rec.rb : rec.owner;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
  // The ray is maxDistance long because d is a unit vector: a fraction of 0.25 on a ray of 40
  // gives 10.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return hit.collider != nullptr;
}

std::vector<Collider*> PhysicsSystem::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, const QueryOptions& o) {
  impl_->PrepareQuery();
  btBoxShape box(
      btVector3(std::max(halfExtents.x, 1e-3f), std::max(halfExtents.y, 1e-3f), std::max(halfExtents.z, 1e-3f)));
  btCollisionObject probe;
  probe.setCollisionShape(&box);
  probe.setWorldTransform(btTransform(physics_internal::ToBt(rotation), physics_internal::ToBt(center)));
  OverlapCallback cb(&probe, *impl_, o);
  impl_->world.contactTest(&probe, cb);
  std::vector<Collider*> out;
  for (auto& [co, idx] : cb.hits) {
    Collider* c = Impl::PartCollider(*Impl::RecOf(co), idx);
    if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  // Sorting by id makes the result independent of the order in which Bullet found the hits.
  std::sort(out.begin(), out.end(),
            [&](const Collider* x, const Collider* y) { return impl_->IdOf(x) < impl_->IdOf(y); });
  return out;
}

}  // namespace eng
