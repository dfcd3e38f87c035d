#pragma once
// Rigid bodies and colliders on scene objects, simulated by Bullet. Game code
// sees only these components and the query API below; Bullet stays inside
// src/platform/physics.
//
// Who simulates what:
//   - A RigidBody takes every solid collider on its object and on children
//     that have no body of their own (one compound shape).
//   - A solid collider with no body on it or above it is static; it still
//     follows its object when that is moved or animated.
//   - A trigger collider is a volume of its own that follows its object.
//   - A kinematic body follows its object's pose (animation, parenting) and
//     moves with the matching velocity, so what stands on it is carried.
//
// Events, after each physics step (never from inside Bullet), with the other
// collider's object: trigger enter/stay/exit and collision enter (begin),
// stay (every step while touching) and exit (end). They reach the
// collider's object and, when it is a different object, the object of the
// solid collider's rigid body, once per other object however many colliders
// touch. A trigger's events reach only its own object, also when it rides a
// body (a car's sensor is not the car). A
// collider that is switched off, deactivated or destroyed ends its contacts:
// the other side gets the exit at the next step.
//
// Frame rules: the step is World::Time::fixedDeltaTime of game time at scale
// 1 and scales with the time scale (slow motion keeps 60 steps a second of
// real time, each shorter), at most maxStepsPerFrame steps per frame. The
// same inputs give the same poses to the last bit.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace eng {

// Rigid-body constraint masks; any combination. Axes are world axes.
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
  bool kinematic = false;   // moved by its transform, carries what stands on it
  int32_t constraints = 0;  // Constraint mask
  Vec3 centerOfMass;        // local offset of the centre of mass
  Vec3 velocity;            // world m/s, read back after each step
  Vec3 angularVelocity;     // world rad/s

  void SetKinematic(bool on) { kinematic = on; }
  void SetConstraints(int32_t mask) { constraints = mask; }
  void SetVelocity(Vec3 v);
  void AddForce(Vec3 f);  // newtons, for the next step

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<RigidBody>& t);

  // Engine-side state; game code leaves it alone.
  void* body = nullptr;      // the Bullet body while simulated
  uint32_t bodyVersion = 0;  // bumped whenever that body is made anew
  Vec3 pendingForce;
  bool velocityDirty = false;
};

// A collider's volume for the physics system: its kind and sizes (a, b, c
// as the kind reads them).
enum class ShapeKind : int32_t { None, Box, Sphere, Capsule, Cylinder };
struct ShapeSize {
  ShapeKind kind = ShapeKind::None;
  float a = 0, b = 0, c = 0;
  bool operator==(const ShapeSize&) const = default;
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center;  // local offset
  float friction = 0.8f;
  float restitution = 0.0f;
  // Call after changing the size, centre or isTrigger of a live collider.
  void MarkDirty();
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<Collider>& t);
  virtual ShapeSize Shape() const { return {}; }
  void* shape = nullptr;  // engine-side
  bool dirty = true;
};

class BoxCollider final : public Collider {
 public:
  Vec3 size{1, 1, 1};
  static void Describe(TypeBuilder<BoxCollider>& t);
  ShapeSize Shape() const override { return {ShapeKind::Box, size.x, size.y, size.z}; }
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  static void Describe(TypeBuilder<SphereCollider>& t);
  ShapeSize Shape() const override { return {ShapeKind::Sphere, radius}; }
};

class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f, height = 2;  // along local Y, height end to end
  static void Describe(TypeBuilder<CapsuleCollider>& t);
  ShapeSize Shape() const override { return {ShapeKind::Capsule, radius, height}; }
};

class CylinderCollider final : public Collider {
 public:
  float radius = 0.5f, height = 1;  // along local Y
  static void Describe(TypeBuilder<CylinderCollider>& t);
  ShapeSize Shape() const override { return {ShapeKind::Cylinder, radius, height}; }
};

void RegisterPhysicsTypes(Registry& r);

// ---- queries --------------------------------------------------------------
// For the autopilot and the game's sensors:
//
//   if (auto* p = eng::Physics(world())) {
//     eng::RayHit hit;
//     if (p->Raycast(from, dir, 30.0f, hit)) ... hit.object->tag() ...
//     for (eng::Collider* c : p->OverlapBox(centre, halfExtents, rotation)) ...
//   }
//
// Queries see the world as of the last step (plus any collider switched on
// since, which is added first). Triggers are skipped unless asked for.
struct RayHit {
  Object* object = nullptr;  // the collider's object
  Collider* collider = nullptr;
  RigidBody* body = nullptr;  // the collider's body, or none for a static collider
  Vec3 point, normal;
  float distance = 0;
};

struct QueryOptions {
  bool hitTriggers = false;
  const RigidBody* ignore = nullptr;  // e.g. the asking car's own body
};

class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  // The nearest hit along `dir` (need not be normalised) within `maxDistance`.
  virtual bool Raycast(Vec3 from, Vec3 dir, float maxDistance, RayHit& hit, const QueryOptions& o = {}) = 0;
  // Colliders overlapping a box (half extents, world rotation), in a stable order.
  virtual std::vector<Collider*> OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation,
                                            const QueryOptions& o = {}) = 0;
};

// The physics system of a world (the game and the test harness install one).
class PhysicsSystem final : public System, public PhysicsWorld {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  int maxStepsPerFrame = 8;
  Vec3 gravity{0, -9.81f, 0};

  void FixedUpdate(World& w, float gameDt) override;
  void OnSceneUnloaded(World& w) override;

  bool Raycast(Vec3 from, Vec3 dir, float maxDistance, RayHit& hit, const QueryOptions& o = {}) override;
  std::vector<Collider*> OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, const QueryOptions& o = {}) override;

  // Steps run since start, and the steps of the last frame.
  uint64_t stepCount() const;
  int lastFrameSteps() const;

  // Components tell the system when they start or stop taking part.
  void ColliderChanged(Collider& c);
  void BodyChanged(RigidBody& b);

  struct Impl;
  Impl& impl() { return *impl_; }  // for the vehicle package, inside src/platform

 private:
  std::unique_ptr<Impl> impl_;
};

// The world's physics, or nullptr when none is installed.
PhysicsWorld* Physics(World& w);

}  // namespace eng
