#pragma once
// Rigid bodies and colliders on scene objects, simulated by Bullet. Game code
// sees only these components; Bullet stays inside src/platform/physics.
//
// Events reach the components of the collider's object, and of the object
// with the collider's rigid body when that is a parent, after each physics
// step: trigger enter/stay/exit, collision enter (begin), stay, exit (end).
#include <cstdint>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace eng {

// Rigid-body constraint masks; any combination.
enum Constraint : int32_t {
  kConstraintNone = 0,
  kFreezePositionX = 1 << 0,
  kFreezePositionY = 1 << 1,
  kFreezePositionZ = 1 << 2,
  kFreezeRotationX = 1 << 3,
  kFreezeRotationY = 1 << 4,
  kFreezeRotationZ = 1 << 5,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

class RigidBody : public Component {
 public:
  float mass = 1;
  float drag = 0.05f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool kinematic = false;    // moved by its transform, carries what stands on it
  int32_t constraints = 0;   // Constraint mask
  Vec3 velocity;             // world m/s, read back after each step
  Vec3 angularVelocity;      // world rad/s

  void SetKinematic(bool on) { kinematic = on; }
  void SetConstraints(int32_t mask) { constraints = mask; }
  void SetVelocity(Vec3 v);
  void AddForce(Vec3 f);

  static void Describe(TypeBuilder<RigidBody>& t);

  // Engine-side state; game code leaves it alone.
  void* body = nullptr;
  Vec3 pendingForce;
  bool velocityDirty = false;
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center;  // local offset
  float friction = 0.8f;
  float restitution = 0.0f;
  static void Describe(TypeBuilder<Collider>& t);
  void* shape = nullptr;  // engine-side
  bool dirty = true;
};

class BoxCollider final : public Collider {
 public:
  Vec3 size{1, 1, 1};
  static void Describe(TypeBuilder<BoxCollider>& t);
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  static void Describe(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f, height = 2;  // along local Y
  static void Describe(TypeBuilder<CapsuleCollider>& t);
};

class CylinderCollider final : public Collider {
 public:
  float radius = 0.5f, height = 1;  // along local Y
  static void Describe(TypeBuilder<CylinderCollider>& t);
};

void RegisterPhysicsTypes(Registry& r);

}  // namespace eng
