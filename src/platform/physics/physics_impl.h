#pragma once
// The physics system's insides, shared by its parts:
//   physics_shapes.cpp    Bullet shapes from the colliders' shape sizes, a body's compound
//   physics_records.cpp   one record per Bullet object, and their reconcile with the live components
//   physics_step.cpp      the fixed steps: components in, Bullet stepped, poses and velocities out
//   physics_contacts.cpp  touching pairs after a step, and the events they make
//   physics_queries.cpp   rays and box overlaps
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/physics/bullet_access.h"

namespace eng {

namespace physics_internal {

enum class Kind { Dynamic, Kinematic, Static, Trigger };

inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

// The pose of a collider's volume: its object's pose moved by its centre.
inline btTransform ColliderPose(const Collider& c) {
  const Object& o = c.object();
  Quat r = o.rotation();
  return ToBt(o.position() + r * c.center, r);
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeSize& k);
bool NearlyIdentity(const btTransform& t);
bool SameTransform(const btTransform& a, const btTransform& b);

}  // namespace physics_internal

struct PhysicsSystem::Impl {
  using Kind = physics_internal::Kind;
  using StepListener = physics_internal::StepListener;

  struct LiveCollider {
    Collider* c;
    uint64_t id;
    std::shared_ptr<Object> keep;
  };
  struct LiveBody {
    RigidBody* rb;
    std::shared_ptr<Object> keep;
  };

  // One collider inside a record.
  struct Part {
    Collider* c = nullptr;
    uint64_t id = 0;
    ShapeSize key;
    Vec3 center;
    const Object* obj = nullptr;
    unsigned seen = ~0u;
    btTransform local = btTransform::getIdentity();  // in the body's mass frame
    std::unique_ptr<btCollisionShape> shape;
  };

  // One Bullet object: a body, a static collider or a trigger volume.
  struct Rec {
    Kind kind = Kind::Static;
    RigidBody* rb = nullptr;
    RigidBody* owner = nullptr;  // the body a trigger rides, if any
    Object* obj = nullptr;       // whose pose drives it
    std::vector<Part> parts;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> empty;
    std::unique_ptr<btCollisionObject> co;         // a btRigidBody for bodies and static colliders
    std::unique_ptr<btDefaultMotionState> motion;  // kinematic bodies
    unsigned seen = ~0u;
    bool inWorld = false;
    int group = 0, mask = 0;
    // Applied state of the component, to notice changes.
    int32_t constraints = 0;
    float mass = -1, drag = -1, angularDrag = -1;
    Vec3 com;
    bool rebuild = false;  // the parts must be laid out anew
    btTransform frozen;    // pose when the constraints were set
    Vec3 frozenAt;         // the object's position then
    Vec3 readVelocity;     // what the last step wrote into the component
    btTransform kinFrom, kinTo;
    bool kinMoving = false;
    bool wanted = false;  // reconcile bookkeeping
    btRigidBody* body() const { return static_cast<btRigidBody*>(co.get()); }
  };

  // A touching pair of colliders, by registration ids.
  struct PairKey {
    uint64_t a, b;
    bool operator==(const PairKey&) const = default;
  };
  struct PairHash {
    size_t operator()(const PairKey& k) const { return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
  };
  struct Touch {
    Collider* ca;
    Collider* cb;
    RigidBody* oa;  // their bodies, if any
    RigidBody* ob;
    bool trigger;
    uint64_t lastStep = 0;  // the last step Bullet had a point of it
  };
  // A relation by raw pointers while it is being found.
  struct Rel {
    Object* self;
    Object* other;
    bool trigger;
    bool operator==(const Rel&) const = default;
  };

  // One delivered relation: `self` hears about `other`.
  struct Contact {
    std::shared_ptr<Object> self, other;
    bool trigger;
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<LiveCollider> colliders;
  std::vector<LiveBody> bodies;
  std::unordered_map<const Collider*, uint64_t> colliderIds;
  std::unordered_set<const RigidBody*> liveBodies;
  uint64_t nextId = 1;

  std::vector<std::unique_ptr<Rec>> recs;  // creation order
  std::unordered_map<const RigidBody*, Rec*> bodyRecs;
  std::unordered_map<uint64_t, Rec*> soloRecs;  // static and trigger records by collider id
  // Every Bullet object of ours carries its record in the user pointer.
  static Rec* RecOf(const btCollisionObject* co) { return static_cast<Rec*>(co->getUserPointer()); }
  bool dirty = false;
  // The records by role, in creation order, made again when records come and
  // go: bodies; static colliders and triggers; the triggers riding a body.
  std::vector<Rec*> bodyList, soloList, riderList;
  bool listsStale = true;
  // The objects of static colliders and triggers that ride no body are
  // watched: while none of them moves, only the riders need placing again.
  World* scene = nullptr;
  uint64_t soloSynced = ~0ull;  // the world's watchedMoves() at the last full placing

  std::vector<StepListener*> listeners;
  // Touching pairs after the last step. The map's own order decides the order
  // of the pairs kept in their grace steps, so it is made as it always was
  // (emptied, then filled in the order found) unless that would give the same
  // map: the same keys in the same order, with no rehash the last time.
  std::unordered_map<PairKey, Touch, PairHash> touching;
  std::vector<PairKey> touchingOrder;
  bool touchingRehashed = false;
  std::vector<Contact> contacts;  // delivered relations, last step
  // Scratch kept between steps so that a step allocates nothing.
  std::vector<std::pair<PairKey, Touch>> found;
  std::vector<Rel> rels;
  std::vector<Contact> before;
  std::vector<char> kept, was;
  double acc = 0;
  uint64_t steps = 0;
  int frameSteps = 0;
  Vec3 gravity{0, -9.81f, 0};
  int maxSteps = 8;

  Impl();
  ~Impl();

  // physics_records.cpp: registration and records
  void ColliderChanged(Collider& c);
  void Unregister(Collider& c);
  void BodyChanged(RigidBody& rb);
  void RemoveFromWorld(Rec& r);
  void AddToWorld(Rec& r);
  void DestroyRec(Rec* r);
  static void SetTriggerGroups(Rec& r);
  static void SetGroups(Rec& r);
  RigidBody* OwnerBody(const Object* o) const;
  Rec* NewBodyRec(RigidBody& rb);
  Rec* NewSoloRec(Collider& c, uint64_t id);
  void Reconcile();

  // physics_shapes.cpp
  void BuildBodyShape(Rec& r);
  btTransform LocalInBody(const Rec& r, const Collider& c) const;
  Part MakePart(Collider* c, uint64_t id);

  // physics_step.cpp
  static btVector3 Factor(int32_t mask, int firstBit);
  void SwitchKind(Rec& r, bool kinematic);
  void SyncBody(Rec& r);
  void MoveSolo(Rec& r);
  void MakeLists();
  void PlaceSolos();
  btTransform ObjectBodyPose(const Rec& r) const;
  void SyncPoses(int stepIndex, int stepCount);
  void WriteBack();
  void Step(World& w, float h, int i, int n);
  void Fixed(World& w, float gameDt);

  // physics_contacts.cpp
  struct Side {
    Collider* c;
    uint64_t id;
    RigidBody* owner;
  };
  static const Part* PartAt(const Rec& r, int index);
  static Collider* PartCollider(const Rec& r, int index);
  uint64_t IdOf(const Collider* c) const;
  static Side SideOf(const Rec& r, int index);
  void GatherTouching(std::vector<std::pair<PairKey, Touch>>& out);
  static void AddRelation(Object* self, Object* other, bool trigger, std::vector<Rel>& out);
  static void Relations(const Touch& t, std::vector<Rel>& out);
  void Contacts(World& w);

  // physics_queries.cpp
  void PrepareQuery();
  bool Usable(const btCollisionObject* co, const QueryOptions& o) const;
};

}  // namespace eng
