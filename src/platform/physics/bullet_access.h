#pragma once
// Bullet-side access for the vehicle package, inside src/platform only. Game
// code never includes this file.
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "platform/physics/physics.h"

namespace eng::physics_internal {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Runs around every physics step, in the order added.
class StepListener {
 public:
  virtual ~StepListener() = default;
  virtual void PreStep(World& w, float h) = 0;
  virtual void PostStep(World&, float) {}
};

btDiscreteDynamicsWorld& BulletWorld(PhysicsSystem& s);
void AddStepListener(PhysicsSystem& s, StepListener* l);
void RemoveStepListener(PhysicsSystem& s, StepListener* l);

// The Bullet body of a live rigid body (nullptr when it is not simulated),
// and a number that changes whenever that body is made anew.
inline btRigidBody* BulletBody(const RigidBody& rb) { return static_cast<btRigidBody*>(rb.body); }

// Collision groups; queries and the wheels' rays use kGroupQuery.
enum : int {
  kGroupDynamic = 1,
  kGroupStatic = 2,
  kGroupKinematic = 4,
  kGroupTriggerStatic = 8,
  kGroupTriggerMoving = 16,
  kGroupQuery = 32,
  kGroupAll = 63,
};

// The rigid body component of a Bullet object, or nullptr (static, trigger).
RigidBody* BodyComponentOf(const btCollisionObject* co);
// The body a trigger rides (a car's sensor volume), or nullptr.
RigidBody* RiddenBodyOf(const btCollisionObject* co);

// The wheels' rays of the vehicle package (they skip `self` and triggers).
std::unique_ptr<btVehicleRaycaster> MakeWheelRaycaster(btCollisionWorld& w, const btCollisionObject* self);

}  // namespace eng::physics_internal
