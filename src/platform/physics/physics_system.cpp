// The physics system on Bullet: mirrors the scene's colliders and bodies into
// a btDiscreteDynamicsWorld, steps it at a fixed rate, writes poses back and
// hands out contact events after each step.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/physics/bullet_access.h"

namespace eng {

using namespace physics_internal;

namespace {

// A pair touches from this distance on, and keeps touching while Bullet keeps
// any point of it, or lost them only for a few steps: a car pressed against a
// wall is pushed out and back in, and must not begin again each time.
constexpr float kTouchDistance = 0.01f;
// Counted from the last step in which Bullet had a point of the pair: if that was step 100, the
// pair still touches through step 104 and ends in step 105.
constexpr uint64_t kTouchGraceSteps = 4;

// Trigger records hold a plain btCollisionObject, the other three kinds a btRigidBody. The kind
// therefore decides which add and remove calls fit, and whether Rec::body() may be used.
enum class Kind { Dynamic, Kinematic, Static, Trigger };

// Inside this unnamed namespace the two-argument overload hides the one-argument ones, which is
// why they are called by their qualified name.
btTransform ToBt(Vec3 p, Quat q) { return btTransform(physics_internal::ToBt(q), physics_internal::ToBt(p)); }

// The pose of a collider's volume: its object's pose moved by its centre.
btTransform ColliderPose(const Collider& c) {
  // The centre is in the object's own axes, so it is rotated before being added: an object at (1,
  // 0, 0) turned 90 degrees about Y, with centre (1, 0, 0), puts the volume at (1, 0, -1).
  const Object& o = c.object();
  Quat r = o.rotation();
  return ToBt(o.position() + r * c.center, r);
}

// A copy of the sizes a shape was built from. Reconcile compares it with the component's present
// sizes to find edits, so the fields a kind does not use must stay 0 for equality to work.
struct ShapeKey {
  int type = 0;
  float a = 0, b = 0, c = 0;
  bool operator==(const ShapeKey&) const = default;
};

// The numbers returned here are the cases MakeShape switches on, so a new collider type needs an
// entry in both. A type not listed gets 0, which MakeShape turns into a sphere of radius 0.01.
ShapeKey KeyOf(const Collider& c) {
  if (auto* b = dynamic_cast<const BoxCollider*>(&c)) return {1, b->size.x, b->size.y, b->size.z};
  if (auto* s = dynamic_cast<const SphereCollider*>(&c)) return {2, s->radius, 0, 0};
  if (auto* p = dynamic_cast<const CapsuleCollider*>(&c)) return {3, p->radius, p->height, 0};
  if (auto* y = dynamic_cast<const CylinderCollider*>(&c)) return {4, y->radius, y->height, 0};
  return {0, 0, 0, 0};
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& k) {
  // Sizes are held to at least 0.001, so zero or negative input still yields a shape with volume.
  auto pos = [](float v) { return std::max(v, 1e-3f); };
  switch (k.type) {
    case 1: return std::make_unique<btBoxShape>(btVector3(pos(k.a) * 0.5f, pos(k.b) * 0.5f, pos(k.c) * 0.5f));
    case 2: return std::make_unique<btSphereShape>(pos(k.a));
    // The collider's height includes both caps, while Bullet wants just the straight part: radius
    // 0.5 and height 2 give 1. A height below the diameter, such as 0.8 here, is clamped to 0 and
    // leaves a sphere.
    case 3: return std::make_unique<btCapsuleShape>(pos(k.a), std::max(0.0f, k.b - 2 * pos(k.a)));
    // Bullet takes half extents with the axis along Y: radius 0.5 and height 2 become (0.5, 1,
    // 0.5).
    case 4: return std::make_unique<btCylinderShape>(btVector3(pos(k.a), pos(k.b) * 0.5f, pos(k.a)));
    default: return std::make_unique<btSphereShape>(0.01f);
  }
}

bool NearlyIdentity(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  btQuaternion q = t.getRotation();
  // q and -q are the same rotation, hence the absolute value of w. The offset is compared squared,
  // so the limit is a distance of 0.000001.
  return o.length2() < 1e-12f && std::fabs(std::fabs(q.w()) - 1) < 1e-7f;
}

bool SameTransform(const btTransform& a, const btTransform& b) {
  // A tolerance rather than equality, because the offsets compared are recomputed from world poses
  // and pick up rounding. The dot product's absolute value treats q and -q as equal, as in
  // NearlyIdentity.
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
         std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1) < 1e-7f;
}

}  // namespace

// ---------------------------------------------------------------------------

struct PhysicsSystem::Impl {
  // The shared pointer keeps the object alive while the entry is listed. It does not by itself
  // keep the component, so Unregister has to drop the entry when the component goes.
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
    // Turns null when the collider is unregistered. The shape stays, because the Bullet body still
    // points at it until Reconcile lays out the parts again.
    Collider* c = nullptr;
    uint64_t id = 0;
    // The key and centre are those the shape was built with, not the component's current ones;
    // Reconcile rebuilds the body when they differ.
    ShapeKey key;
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
    Object* obj = nullptr;  // whose pose drives it
    std::vector<Part> parts;
    // The shapes are declared before the collision object that points at them, so when a record is
    // destroyed the object goes first.
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> empty;
    std::unique_ptr<btCollisionObject> co;  // a btRigidBody for bodies and static colliders
    std::unique_ptr<btDefaultMotionState> motion;  // kinematic bodies
    unsigned seen = ~0u;
    bool inWorld = false;
    int group = 0, mask = 0;
    // Applied state of the component, to notice changes.
    int32_t constraints = 0;
    // -1 means not applied yet, so the first SyncBody hands mass and damping to Bullet.
    // BuildBodyShape sets the mass back to -1 to have the inertia worked out again.
    float mass = -1, drag = -1, angularDrag = -1;
    Vec3 com;
    bool rebuild = false;     // the parts must be laid out anew
    btTransform frozen;       // pose when the constraints were set
    Vec3 frozenAt;            // the object's position then
    Vec3 readVelocity;        // what the last step wrote into the component
    btTransform kinFrom, kinTo;
    bool kinMoving = false;
    bool wanted = false;      // reconcile bookkeeping
    // Valid for bodies and static colliders; a trigger's object is not a btRigidBody and the cast
    // is unchecked.
    btRigidBody* body() const { return static_cast<btRigidBody*>(co.get()); }
  };

  // A touching pair of colliders, by registration ids.
  struct PairKey {
    // The smaller id goes first, so a pair has one key whichever side Bullet lists first.
    uint64_t a, b;
    bool operator==(const PairKey&) const = default;
  };
  struct PairHash {
    // The multiplication keeps neighbouring pairs apart: with a plain a ^ b, the pairs (2, 3) and
    // (4, 5) would both hash to 1.
    size_t operator()(const PairKey& k) const { return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
  };
  struct Touch {
    // Raw pointers that may outlive their colliders between steps; GatherTouching looks them up by
    // address with IdOf before an old pair is used again.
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

  // Bullet's world keeps pointers to these four helpers, so they are declared ahead of it: built
  // earlier and destroyed later.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<LiveCollider> colliders;
  std::vector<LiveBody> bodies;
  // Holds the same colliders as the list above. The list gives a steady order, the map a quick
  // lookup by address.
  std::unordered_map<const Collider*, uint64_t> colliderIds;
  std::unordered_set<const RigidBody*> liveBodies;
  // Starts at 1 because IdOf returns 0 for a collider that is not registered. Ids are not reused,
  // so a changed id also reveals a collider that was registered again.
  uint64_t nextId = 1;

  // Records are held by pointer, so their addresses stay put while the vector grows; the maps
  // below and Bullet's user pointers rely on that.
  std::vector<std::unique_ptr<Rec>> recs;  // creation order
  std::unordered_map<const RigidBody*, Rec*> bodyRecs;
  std::unordered_map<uint64_t, Rec*> soloRecs;  // static and trigger records by collider id
  // Every Bullet object of ours carries its record in the user pointer.
  static Rec* RecOf(const btCollisionObject* co) { return static_cast<Rec*>(co->getUserPointer()); }
  bool dirty = false;

  std::vector<StepListener*> listeners;
  std::unordered_map<PairKey, Touch, PairHash> touching;  // after the last step
  std::vector<Contact> contacts;                           // delivered relations, last step
  std::vector<Rel> rels;                                   // scratch
  std::vector<Contact> delivering;                         // scratch
  // Game time not yet simulated, carried from frame to frame.
  double acc = 0;
  uint64_t steps = 0;
  int frameSteps = 0;
  Vec3 gravity{0, -9.81f, 0};

  Impl() {
    world.setGravity(btVector3(gravity.x, gravity.y, gravity.z));
    // Only what moves gets new bounds each step; static ones are moved by hand.
    world.setForceUpdateAllAabbs(false);
    // Same inputs, same bits: no solver randomisation, no deactivation.
    world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
  }

  // The records are members declared after the world and so are destroyed before it. Taking their
  // objects out first keeps the world from holding pointers to freed ones.
  ~Impl() {
    for (auto& r : recs)
      if (r->inWorld) RemoveFromWorld(*r);
  }

  // ---- registration -----------------------------------------------------

  void ColliderChanged(Collider& c) {
    bool live = c.isActiveAndEnabled() && !c.object().destroyed();
    bool known = colliderIds.count(&c) > 0;
    // A live collider told again has changed in place (MarkDirty): it is
    // rebuilt under a new id.
    if (known) Unregister(c);
    // The new entry goes to the end of the list. Within a body the parts follow this order, and
    // the first part supplies the friction and restitution.
    if (live) {
      uint64_t id = nextId++;
      colliderIds[&c] = id;
      colliders.push_back({&c, id, c.object().shared_from_this()});
    }
    dirty = true;
  }

  // The collider must be registered, as the lookup is not checked; ColliderChanged makes sure of
  // it. Setting dirty is left to that caller too.
  void Unregister(Collider& c) {
    auto it = colliderIds.find(&c);
    uint64_t id = it->second;
    colliderIds.erase(it);
    std::erase_if(colliders, [&](const LiveCollider& l) { return l.id == id; });
    // Forget it at once: the component may be gone before the next step.
    if (auto s = soloRecs.find(id); s != soloRecs.end()) DestroyRec(s->second);
    // A body's record outlives one lost collider, so its parts just lose the pointer. Reconcile
    // then sees a null collider or a different count and rebuilds the body.
    for (auto& r : recs)
      for (auto& p : r->parts)
        if (p.id == id) p.c = nullptr;
  }

  void BodyChanged(RigidBody& rb) {
    bool live = rb.isActiveAndEnabled() && !rb.object().destroyed();
    // Unlike a collider, a live body announced again keeps its entry and its Bullet object. The
    // dirty flag alone lets Reconcile look at its parts and centre of mass again.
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

  // ---- records ----------------------------------------------------------

  void RemoveFromWorld(Rec& r) {
    if (!r.inWorld) return;
    if (r.kind == Kind::Trigger) world.removeCollisionObject(r.co.get());
    else world.removeRigidBody(r.body());
    r.inWorld = false;
  }

  // Group and mask must be set beforehand, since Bullet takes them when the object is added.
  // Changing them, or the kind, means remove, change and add again, as SwitchKind and the owner
  // change in Reconcile do.
  void AddToWorld(Rec& r) {
    if (r.kind == Kind::Trigger) world.addCollisionObject(r.co.get(), r.group, r.mask);
    else world.addRigidBody(r.body(), r.group, r.mask);
    r.inWorld = true;
  }

  // Frees the record, so r dangles afterwards. It also shrinks recs, so it must not be called from
  // inside a loop over that vector.
  void DestroyRec(Rec* r) {
    RemoveFromWorld(*r);
    if (r->rb) {
      if (r->rb->body == r->co.get()) r->rb->body = nullptr;
      bodyRecs.erase(r->rb);
    } else {
      for (auto& p : r->parts) soloRecs.erase(p.id);
    }
    std::erase_if(recs, [r](const std::unique_ptr<Rec>& x) { return x.get() == r; });
  }

  static void SetTriggerGroups(Rec& r) {
    bool moving = r.owner != nullptr;
    r.group = moving ? kGroupTriggerMoving : kGroupTriggerStatic;
    // Bullet pairs two objects when each one's mask holds the other's group. A trigger at rest
    // leaves out static colliders and other resting triggers, since neither side moves; once it
    // rides a body it meets every group.
    r.mask = moving ? kGroupAll : (kGroupDynamic | kGroupKinematic | kGroupTriggerMoving | kGroupQuery);
  }

  static void SetGroups(Rec& r) {
    bool solid = false;
    for (auto& p : r.parts) solid |= p.c != nullptr;
    switch (r.kind) {
      case Kind::Dynamic: r.group = kGroupDynamic; r.mask = kGroupAll; break;
      case Kind::Static: r.group = kGroupStatic; r.mask = kGroupDynamic | kGroupTriggerMoving | kGroupQuery; break;
      case Kind::Kinematic:
        r.group = kGroupKinematic;
        r.mask = kGroupDynamic | kGroupTriggerStatic | kGroupTriggerMoving | kGroupQuery;
        break;
      case Kind::Trigger: break;  // set by the caller
    }
    // With both at 0 the body pairs with nothing and queries miss it, yet it stays in the world
    // and goes on falling and taking forces.
    if (r.kind != Kind::Trigger && !solid) r.group = r.mask = 0;  // a body with no solid collider
  }

  // The nearest live body at or above `o`.
  RigidBody* OwnerBody(const Object* o) const {
    // A body that is not live is passed over and the search goes on upwards, so a collider under a
    // disabled body can belong to one further up.
    for (; o; o = o->parent())
      for (auto& c : o->components())
        if (auto* rb = dynamic_cast<RigidBody*>(c.get()); rb && liveBodies.count(rb)) return rb;
    return nullptr;
  }

  // Shape of a body from its parts: a lone part in the mass frame uses its
  // shape directly, anything else goes into a compound.
  void BuildBodyShape(Rec& r) {
    auto* body = r.body();
    // The body may still point at the old compound here, so it has to be out of the world until
    // the new shape is set below.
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
      // Bullet has one friction and one restitution per body, so the first part speaks for all of
      // them.
      body->setFriction(r.parts[0].c ? r.parts[0].c->friction : 0.5f);
      body->setRestitution(r.parts[0].c ? r.parts[0].c->restitution : 0.0f);
    }
    r.mass = -1;  // inertia follows the shape
  }

  btTransform LocalInBody(const Rec& r, const Collider& c) const {
    // Both poses come from the scene, not from Bullet, so the offset is right even when the scene
    // moved the body since the last step. A body at (0, 1, 0) with no com offset and a collider at
    // (0, 3, 0) give (0, 2, 0).
    btTransform bodyPose = ToBt(r.obj->position() + r.obj->rotation() * r.com, r.obj->rotation());
    return bodyPose.inverse() * ColliderPose(c);
  }

  // The local offset stays at identity here; Reconcile fills it in for parts of a body, and solo
  // records do not use it.
  Part MakePart(Collider* c, uint64_t id) {
    Part p;
    p.c = c;
    p.id = id;
    p.key = KeyOf(*c);
    p.center = c->center;
    p.obj = &c->object();
    p.shape = MakeShape(p.key);
    c->dirty = false;
    return p;
  }

  Rec* NewBodyRec(RigidBody& rb) {
    auto r = std::make_unique<Rec>();
    r->kind = Kind::Dynamic;  // the first sync switches it when kinematic
    r->rb = &rb;
    r->obj = &rb.object();
    r->com = rb.centerOfMass;
    btTransform pose = ToBt(r->obj->position() + r->obj->rotation() * r->com, r->obj->rotation());
    r->empty = std::make_unique<btEmptyShape>();
    // The body starts massless, with an empty shape and outside the world. Since inWorld is false,
    // Reconcile goes on to build its shape and add it, and the first SyncBody gives it its mass.
    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, r->empty.get());
    ci.m_startWorldTransform = pose;
    auto body = std::make_unique<btRigidBody>(ci);
    // Set before the body is first added: at that moment it has no mass, and addRigidBody would
    // put it to sleep as a static object. Bullet does not overwrite this state through
    // setActivationState.
    body->setActivationState(DISABLE_DEACTIVATION);
    // Without this flag, adding a moving body would reset its gravity to the world's and undo what
    // SyncBody chose from useGravity.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r->co = std::move(body);
    r->seen = r->obj->poseVersion();
    r->frozen = pose;
    r->constraints = 0;
    rb.body = r->co.get();
    ++rb.bodyVersion;
    Rec* raw = r.get();
    raw->co->setUserPointer(raw);
    bodyRecs[&rb] = raw;
    recs.push_back(std::move(r));
    return raw;
  }

  Rec* NewSoloRec(Collider& c, uint64_t id) {
    auto r = std::make_unique<Rec>();
    r->kind = c.isTrigger ? Kind::Trigger : Kind::Static;
    r->obj = &c.object();
    r->parts.push_back(MakePart(&c, id));
    btTransform pose = ColliderPose(c);
    if (r->kind == Kind::Trigger) {
      auto co = std::make_unique<btCollisionObject>();
      co->setCollisionShape(r->parts[0].shape.get());
      co->setWorldTransform(pose);
      // The volume reports overlaps without pushing anything.
      co->setCollisionFlags(co->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
      // Bullet skips a pair when both objects are inactive; staying active lets a trigger be
      // tested against sleeping and static objects, and keeps its bounds updated.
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
    Rec* raw = r.get();
    raw->co->setUserPointer(raw);
    soloRecs[id] = raw;
    AddToWorld(*raw);
    recs.push_back(std::move(r));
    return raw;
  }

  // Brings the records in line with the live components.
  void Reconcile() {
    if (!dirty) return;
    dirty = false;
    for (auto& r : recs) r->wanted = false;
    // Bodies first, in registration order.
    std::unordered_map<const RigidBody*, std::vector<const LiveCollider*>> wantParts;
    for (auto& b : bodies) {
      Rec* r = bodyRecs.count(b.rb) ? bodyRecs[b.rb] : NewBodyRec(*b.rb);
      r->wanted = true;
      // Indexing creates an empty list, so a body without colliders has an entry as well.
      wantParts[b.rb];
    }
    for (auto& lc : colliders) {
      if (lc.c->isTrigger) continue;
      // The pointers lead into the colliders vector, which nothing in this method changes.
      if (RigidBody* rb = OwnerBody(&lc.c->object())) wantParts[rb].push_back(&lc);
    }
    for (auto& b : bodies) {
      Rec& r = *bodyRecs[b.rb];
      auto& want = wantParts[b.rb];
      // A body that passes is left in the world untouched, which keeps Bullet's cached contacts
      // for it. A new record fails on inWorld and is therefore built here.
      bool same = r.inWorld && !r.rebuild && want.size() == r.parts.size() && r.com == b.rb->centerOfMass;
      for (size_t i = 0; same && i < want.size(); ++i)
        same = r.parts[i].id == want[i]->id && r.parts[i].c && r.parts[i].key == KeyOf(*want[i]->c) &&
               r.parts[i].center == want[i]->c->center;
      if (same) continue;
      // Parts are laid out anew; the body keeps its pose and velocity.
      RemoveFromWorld(r);
      r.rebuild = false;
      // Must come before the loop below, because LocalInBody measures from this centre of mass.
      r.com = b.rb->centerOfMass;
      r.compound.reset();
      // Detached first, as clearing the parts frees the shapes the body may be using.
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
      // Such a collider is already a part of its body. If it had a record of its own from before,
      // that record stays unwanted and is dropped at the end.
      if (!trig && OwnerBody(&lc.c->object())) continue;
      auto it = soloRecs.find(lc.id);
      // Triggers and static colliders use different Bullet classes, so a record cannot be
      // converted and is made again.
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
          r->owner = owner;
          SetTriggerGroups(*r);
          AddToWorld(*r);
        }
      }
      r->wanted = true;
    }
    // Collected first, because DestroyRec erases from recs.
    std::vector<Rec*> gone;
    for (auto& r : recs)
      if (!r->wanted) gone.push_back(r.get());
    for (Rec* r : gone) DestroyRec(r);
  }

  // ---- per step -----------------------------------------------------------

  static btVector3 Factor(int32_t mask, int firstBit) {
    return btVector3((mask & (firstBit << 0)) ? 0 : 1, (mask & (firstBit << 1)) ? 0 : 1, (mask & (firstBit << 2)) ? 0 : 1);
  }

  void SwitchKind(Rec& r, bool kinematic) {
    RemoveFromWorld(r);
    btRigidBody* b = r.body();
    if (kinematic) {
      r.kind = Kind::Kinematic;
      b->setMassProps(0, btVector3(0, 0, 0));
      b->setCollisionFlags((b->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
      b->setLinearVelocity(btVector3(0, 0, 0));
      b->setAngularVelocity(btVector3(0, 0, 0));
      r.motion = std::make_unique<btDefaultMotionState>(b->getWorldTransform());
      b->setMotionState(r.motion.get());
      r.rb->velocity = r.readVelocity = {};
      r.rb->angularVelocity = {};
    } else {
      r.kind = Kind::Dynamic;
      // Bullet's pointer is cleared before the state it points to is freed.
      b->setMotionState(nullptr);
      r.motion.reset();
      b->setCollisionFlags(b->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      b->setLinearVelocity(btVector3(0, 0, 0));
      b->setAngularVelocity(btVector3(0, 0, 0));
      r.mass = -1;
    }
    r.kinMoving = false;
    SetGroups(r);
    AddToWorld(r);
  }

  void SyncBody(Rec& r) {
    RigidBody& rb = *r.rb;
    btRigidBody* b = r.body();
    if (rb.kinematic != (r.kind == Kind::Kinematic)) SwitchKind(r, rb.kinematic);
    if (r.kind == Kind::Dynamic && rb.mass != r.mass) {
      // Bullet sorts static and moving bodies when they are added: re-add.
      bool was = r.inWorld;
      RemoveFromWorld(r);
      float m = std::max(rb.mass, 1e-4f);
      btVector3 inertia(0, 0, 0);
      b->getCollisionShape()->calculateLocalInertia(m, inertia);
      if (r.parts.empty()) inertia = btVector3(m, m, m) * 0.4f;
      b->setMassProps(m, inertia);
      b->updateInertiaTensor();
      r.mass = rb.mass;
      if (was) AddToWorld(r);
    }
    if (rb.drag != r.drag || rb.angularDrag != r.angularDrag) {
      b->setDamping(std::clamp(rb.drag, 0.0f, 1.0f), std::clamp(rb.angularDrag, 0.0f, 1.0f));
      // Stored before clamping: a drag of 3 is applied as 1 but remembered as 3, so it does not
      // look changed again on the next step.
      r.drag = rb.drag;
      r.angularDrag = rb.angularDrag;
    }
    btVector3 g = rb.useGravity && r.kind == Kind::Dynamic ? physics_internal::ToBt(gravity) : btVector3(0, 0, 0);
    if (b->getGravity() != g) b->setGravity(g);
    if (rb.constraints != r.constraints) {
      int32_t m = rb.constraints;
      b->setLinearFactor(Factor(m, kFreezePositionX));
      b->setAngularFactor(Factor(m, kFreezeRotationX));
      // The factors act on impulses, not on speed the body already has, so motion along an axis
      // just frozen is removed here.
      b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
      b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
      r.frozen = b->getWorldTransform();
      r.frozenAt = r.obj->position();
      r.constraints = m;
    }
    // SetVelocity, or a write to the field itself (the console's `set`).
    if (rb.velocityDirty || !(rb.velocity == r.readVelocity)) {
      rb.velocityDirty = false;
      if (r.kind == Kind::Dynamic) b->setLinearVelocity(physics_internal::ToBt(rb.velocity) * b->getLinearFactor());
    }
    if (!(rb.pendingForce == Vec3{})) {
      if (r.kind == Kind::Dynamic) b->applyCentralForce(physics_internal::ToBt(rb.pendingForce));
      rb.pendingForce = {};
    }
  }

  // A static collider or trigger follows its object.
  void MoveSolo(Rec& r) {
    if (r.obj->poseVersion() == r.seen || !r.parts[0].c) return;
    r.seen = r.obj->poseVersion();
    r.co->setWorldTransform(ColliderPose(*r.parts[0].c));
    // The world updates bounds by itself for active objects and a static one is not active, so
    // without this call rays and contacts would go on using its old place.
    if (r.inWorld) world.updateSingleAabb(r.co.get());
  }

  btTransform ObjectBodyPose(const Rec& r) const {
    Quat q = r.obj->rotation();
    return ToBt(r.obj->position() + q * r.com, q);
  }

  // Poses the scene set since the last step: teleports, animation, parents.
  void SyncPoses(int stepIndex, int stepCount) {
    for (auto& rp : recs) {
      Rec& r = *rp;
      if (r.kind == Kind::Static || r.kind == Kind::Trigger) {
        MoveSolo(r);
        continue;
      }
      btRigidBody* b = r.body();
      if (r.kind == Kind::Kinematic) {
        // The move is fixed once per frame; a pose the scene sets during the later steps is picked
        // up at the first step of the next frame.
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
        // A frozen body moved by the scene is held at its new pose; with the old values WriteBack
        // would pull it back.
        r.frozen = pose;
        r.frozenAt = r.obj->position();
        r.seen = r.obj->poseVersion();
      }
      // Child colliders that moved against their body.
      for (auto& p : r.parts) {
        // A collider on the body's own object turns and moves with it, so its offset cannot change
        // this way.
        if (!p.c || p.obj == r.obj || p.obj->poseVersion() == p.seen) continue;
        p.seen = p.obj->poseVersion();
        btTransform local = LocalInBody(r, *p.c);
        if (SameTransform(local, p.local)) continue;
        p.local = local;
        if (r.compound) {
          for (int i = 0; i < r.compound->getNumChildShapes(); ++i)
            if (r.compound->getChildShape(i) == p.shape.get()) r.compound->updateChildTransform(i, local, true);
        } else {
          dirty = r.rebuild = true;  // needs a compound now
        }
      }
    }
  }

  void WriteBack() {
    for (auto& rp : recs) {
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
      // Bullet's origin is the centre of mass; taking away the rotated com offset gives the
      // object's origin.
      Vec3 p = FromBt(t.getOrigin()) - q * r.com;
      if (int32_t m = r.constraints) {
        // Frozen axes hold the object's values exactly (its origin, not the
        // centre of mass, which swings round it when the body turns).
        if ((m & kFreezeRotation) == kFreezeRotation) q = FromBt(r.frozen.getRotation());
        if (m & kFreezePositionX) p.x = r.frozenAt.x;
        if (m & kFreezePositionY) p.y = r.frozenAt.y;
        if (m & kFreezePositionZ) p.z = r.frozenAt.z;
        btTransform fixed = ToBt(p + q * r.com, q);
        // Copies the stored matrix instead of one rebuilt from the quaternion, so a fully frozen
        // body does not drift by rounding step after step.
        if ((m & kFreezeRotation) == kFreezeRotation) fixed.setBasis(r.frozen.getBasis());
        b->setWorldTransform(fixed);
        b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
        b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
      }
      r.obj->SetPosition(p);
      r.obj->SetRotation(q);
      r.seen = r.obj->poseVersion();
      r.rb->velocity = r.readVelocity = FromBt(b->getLinearVelocity());
      r.rb->angularVelocity = FromBt(b->getAngularVelocity());
    }
  }

  // ---- contacts -----------------------------------------------------------

  // The part a contact or hit names by its child index; parts of colliders
  // that have gone have no collider.
  static const Part* PartAt(const Rec& r, int index) {
    // The index is a child number when the shape is a compound. A body using its lone shape
    // directly yields no useful index, so its first part is the answer.
    if (r.parts.empty()) return nullptr;
    if (r.compound && index >= 0 && index < r.compound->getNumChildShapes()) {
      const btCollisionShape* s = r.compound->getChildShape(index);
      for (auto& p : r.parts)
        if (p.shape.get() == s) return &p;
      return nullptr;
    }
    return &r.parts[0];
  }
  static Collider* PartCollider(const Rec& r, int index) {
    const Part* p = PartAt(r, index);
    return p ? p->c : nullptr;
  }

  // Looks up by address without reading the collider, so a pointer to one that has gone may be
  // passed; the result is then 0.
  uint64_t IdOf(const Collider* c) const {
    auto it = colliderIds.find(c);
    return it == colliderIds.end() ? 0 : it->second;
  }

  struct Side {
    Collider* c;
    uint64_t id;
    RigidBody* owner;
  };
  static Side SideOf(const Rec& r, int index) {
    // The id is 0 once the collider has gone, which makes GatherTouching skip the point. The owner
    // is the record's own body or the one a trigger rides, and null for a static collider.
    const Part* p = PartAt(r, index);
    return {p ? p->c : nullptr, p && p->c ? p->id : 0, r.rb ? r.rb : r.owner};
  }

  // Touching collider pairs after a step, in the dispatcher's (stable) order.
  void GatherTouching(std::vector<std::pair<PairKey, Touch>>& out) {
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int np = m->getNumContacts();
      if (!np) continue;
      const Rec& ra = *RecOf(m->getBody0());
      const Rec& rb = *RecOf(m->getBody1());
      bool trigger = ra.kind == Kind::Trigger || rb.kind == Kind::Trigger;
      // A trigger riding a body does not touch that body.
      if (trigger && (ra.rb ? ra.rb : ra.owner) && (ra.rb ? ra.rb : ra.owner) == (rb.rb ? rb.rb : rb.owner)) continue;
      // Solid pairs begin within a gap of 0.01, triggers need a real overlap: at a distance of
      // 0.005 a collision starts but a trigger does not.
      float limit = trigger ? 0.0f : kTouchDistance;
      for (int k = 0; k < np; ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        Side a = SideOf(ra, pt.m_index0), b = SideOf(rb, pt.m_index1);
        if (!a.id || !b.id || a.c == b.c) continue;
        uint64_t ida = a.id, idb = b.id;
        PairKey key = ida < idb ? PairKey{ida, idb} : PairKey{idb, ida};
        // The limit applies to new pairs; one already touching continues on a point at any
        // distance Bullet still keeps.
        if (!touching.count(key) && !(pt.getDistance() < limit)) continue;
        // Named captures: clang 14 (the fuzz build) cannot capture a structured binding.
        if (std::any_of(out.begin(), out.end(), [&key = key](const auto& e) { return e.first == key; })) continue;
        out.push_back({key, Touch{a.c, b.c, a.owner, b.owner, trigger, steps}});
      }
    }
    // Pairs that lost their points a moment ago still touch.
    for (auto& [key, t] : touching) {
      // The old entry is carried over with its lastStep unchanged, so the grace period runs out
      // instead of renewing itself.
      if (t.lastStep + kTouchGraceSteps < steps || IdOf(t.ca) == 0 || IdOf(t.cb) == 0) continue;
      if (std::any_of(out.begin(), out.end(), [&key = key](const auto& e) { return e.first == key; })) continue;
      uint64_t ida = IdOf(t.ca), idb = IdOf(t.cb);
      // A collider registered again has a new id, so its key no longer matches and the old pair
      // ends here.
      if ((ida < idb ? PairKey{ida, idb} : PairKey{idb, ida}) == key) out.push_back({key, t});
    }
  }

  static void AddRelation(Object* self, Object* other, bool trigger, std::vector<Rel>& out) {
    Rel r{self, other, trigger};
    // An object with several colliders on the same neighbour gets one relation, not one per pair.
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  }

  // Who hears of a touching pair: each collider's object and, for the
  // collider's body when it sits elsewhere, that body's object; trigger
  // pairs of two triggers only the triggers themselves.
  static void Relations(const Touch& t, std::vector<Rel>& out) {
    // Say a wheel, a child of a car's body, touches the ground: the wheel hears of the ground, the
    // car hears of the ground, and the ground hears of the wheel but not of the car.
    bool both = t.ca->isTrigger && t.cb->isTrigger;
    Object* oa = &t.ca->object();
    Object* ob = &t.cb->object();
    AddRelation(oa, ob, t.trigger, out);
    if (!both && t.oa && &t.oa->object() != oa) AddRelation(&t.oa->object(), ob, t.trigger, out);
    AddRelation(ob, oa, t.trigger, out);
    if (!both && t.ob && &t.ob->object() != ob) AddRelation(&t.ob->object(), oa, t.trigger, out);
  }

  void Contacts(World& w) {
    std::vector<std::pair<PairKey, Touch>> now;
    GatherTouching(now);
    rels.clear();
    for (auto& e : now) Relations(e.second, rels);
    touching.clear();
    for (auto& [key, t] : now) touching.emplace(key, t);

    // The relations kept from the last step keep their objects alive (so an
    // exit can name an object destroyed since); new ones take hold of theirs.
    std::vector<Contact> before = std::move(contacts);
    std::vector<bool> kept(before.size(), false);
    contacts.clear();
    std::vector<bool> was(rels.size(), false);
    auto matches = [&](size_t j, const Rel& r) {
      return !kept[j] && before[j].self.get() == r.self && before[j].other.get() == r.other &&
             before[j].trigger == r.trigger;
    };
    for (size_t i = 0, hint = 0; i < rels.size(); ++i) {
      const Rel& r = rels[i];
      // Steps mostly repeat the last one's order: look where the last match ended first.
      for (size_t k = 0; k < before.size(); ++k) {
        // Starts after the last match and wraps round. While the order repeats, the first look
        // succeeds; otherwise the whole list is searched, and kept stops an entry from matching
        // twice.
        size_t j = (hint + k) % before.size();
        if (!matches(j, r)) continue;
        kept[j] = was[i] = true;
        contacts.push_back(std::move(before[j]));
        hint = j + 1;
        break;
      }
      // Each relation adds exactly one entry, by the move above or here, so was and contacts share
      // their indices; the delivery loop depends on it.
      if (!was[i]) contacts.push_back({r.self->shared_from_this(), r.other->shared_from_this(), r.trigger});
    }
    // Delivery may run game code that changes the world; it works on its own copy.
    using C = World::Contact;
    // Exits go out before enters and stays. What remains in before still owns its objects, so the
    // references passed here are valid.
    for (size_t j = 0; j < before.size(); ++j)
      if (!kept[j]) w.SendContact(before[j].trigger ? C::TriggerExit : C::CollisionExit, *before[j].self, *before[j].other);
    std::vector<Contact>& now2 = delivering;
    now2 = contacts;
    for (size_t i = 0; i < now2.size(); ++i) {
      const Contact& c = now2[i];
      bool stay = was[i];
      if (c.trigger) w.SendContact(stay ? C::TriggerStay : C::TriggerEnter, *c.self, *c.other);
      else w.SendContact(stay ? C::CollisionStay : C::CollisionEnter, *c.self, *c.other);
    }
    // Releases the extra references once delivery is over; the ones in contacts last until the
    // next step.
    now2.clear();
  }

  // ---- frame --------------------------------------------------------------

  void Step(World& w, float h, int i, int n) {
    Reconcile();
    for (auto& r : recs)
      if (r->rb) SyncBody(*r);
    SyncPoses(i, n);
    // SyncPoses may have asked for a compound, which has to exist before the world steps.
    if (dirty) Reconcile();
    for (auto* l : listeners) l->PreStep(w, h);
    world.stepSimulation(h, 0, h);
    // Counted before Contacts, which stamps the touching pairs with this number.
    ++steps;
    // Runs ahead of the listeners and the contact events, so their code sees the poses and
    // velocities of the step just done.
    WriteBack();
    for (auto* l : listeners) l->PostStep(w, h);
    Contacts(w);
  }

  void Fixed(World& w, float gameDt) {
    const Time& t = w.time();
    frameSteps = 0;
    float h = t.fixedDeltaTime * t.timeScale;
    // Written as negations so that NaN is turned away too; a time scale of 0 also ends here and
    // leaves the accumulated time alone.
    if (!(h > 0) || !(gameDt > 0)) return;
    acc += gameDt;
    int n = static_cast<int>(std::floor(acc / h + 1e-4));
    if (n <= 0) return;
    int cap = std::max(1, maxSteps);
    if (n > cap) {
      n = cap;
      // With h = 0.02, a cap of 8 and 0.5 accumulated, 25 steps are due, 8 run, and the other 0.34
      // is given up.
      acc = 0;  // drop the backlog rather than fall further behind
    } else {
      // The rounding allowance can grant a step slightly early, which would leave a tiny negative
      // rest.
      acc = std::max(0.0, acc - n * static_cast<double>(h));
    }
    for (int i = 0; i < n; ++i) Step(w, h, i, n);
    frameSteps = n;
  }
  int maxSteps = 8;

  // ---- queries ------------------------------------------------------------

  void PrepareQuery() {
    // Lets a query between steps find colliders just added or moved. Bodies are still tested where
    // Bullet last had them, as SyncPoses does not run here.
    Reconcile();
    for (auto& r : recs)
      if (r->kind == Kind::Static || r->kind == Kind::Trigger) MoveSolo(*r);
  }

  bool Usable(const btCollisionObject* co, const QueryOptions& o) const {
    const Rec& r = *RecOf(co);
    if (r.kind == Kind::Trigger && !o.hitTriggers) return false;
    // Ignoring a body also ignores the triggers that ride it.
    if (o.ignore && (r.rb == o.ignore || r.owner == o.ignore)) return false;
    return true;
  }
};

// ---------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as the unique_ptr needs that to delete it.
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::FixedUpdate(World& w, float gameDt) {
  impl_->maxSteps = maxStepsPerFrame;
  // Copied each frame; SyncBody passes it on to the bodies one by one, since they do not take the
  // world's gravity.
  impl_->gravity = gravity;
  impl_->Fixed(w, gameDt);
}

void PhysicsSystem::OnSceneUnloaded(World&) { impl_->acc = 0; }

uint64_t PhysicsSystem::stepCount() const { return impl_->steps; }
int PhysicsSystem::lastFrameSteps() const { return impl_->frameSteps; }
void PhysicsSystem::ColliderChanged(Collider& c) { impl_->ColliderChanged(c); }
void PhysicsSystem::BodyChanged(RigidBody& b) { impl_->BodyChanged(b); }

namespace {

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& a, const btVector3& b, const PhysicsSystem::Impl& s, const QueryOptions& o)
      : ClosestRayResultCallback(a, b), sys(s), opts(o) {
    // The masks set for records with a solid collider or a trigger include the query group, so a
    // ray can reach them; a body without solid colliders has mask 0 and is missed.
    m_collisionFilterGroup = kGroupQuery;
    m_collisionFilterMask = kGroupAll;
  }
  bool needsCollision(btBroadphaseProxy* p) const override {
    return ClosestRayResultCallback::needsCollision(p) &&
           sys.Usable(static_cast<const btCollisionObject*>(p->m_clientObject), opts);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // For a compound, Bullet puts the child number in m_triangleIndex; without shape info -1 makes
    // PartAt use the first part. The search reports ever closer hits, so the last value stored
    // belongs to the closest.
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
    if (cp.getDistance() > 1e-4f) return 0;
    // Bullet may put the probe on either side of the pair, so the other object and its child index
    // are taken from the opposite side.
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
  // Returns before anything is brought up to date, leaving hit as it was.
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
  // The fraction is of the ray's whole length, and d has length 1: 0.25 of a 40 unit ray is 10.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return hit.collider != nullptr;
}

std::vector<Collider*> PhysicsSystem::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation,
                                                 const QueryOptions& o) {
  impl_->PrepareQuery();
  btBoxShape box(btVector3(std::max(halfExtents.x, 1e-3f), std::max(halfExtents.y, 1e-3f),
                           std::max(halfExtents.z, 1e-3f)));
  btCollisionObject probe;
  probe.setCollisionShape(&box);
  probe.setWorldTransform(btTransform(physics_internal::ToBt(rotation), physics_internal::ToBt(center)));
  OverlapCallback cb(&probe, *impl_, o);
  impl_->world.contactTest(&probe, cb);
  std::vector<Collider*> out;
  // One collider can give several contact points, so repeats are left out.
  for (auto& [co, idx] : cb.hits) {
    Collider* c = Impl::PartCollider(*Impl::RecOf(co), idx);
    if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  // Registration order gives the same result order whatever sequence the broadphase found them in.
  std::sort(out.begin(), out.end(),
            [&](const Collider* x, const Collider* y) { return impl_->IdOf(x) < impl_->IdOf(y); });
  return out;
}

// ---- access for the vehicle package ----------------------------------------

namespace physics_internal {

btDiscreteDynamicsWorld& BulletWorld(PhysicsSystem& s) { return s.impl().world; }
// The pointer is not owned, so a listener has to be removed before it is destroyed. Listeners run
// in the order added, and one added twice runs twice.
void AddStepListener(PhysicsSystem& s, StepListener* l) { s.impl().listeners.push_back(l); }
// Erases all entries of this listener, and does nothing if there are none. It must not be called
// from PreStep or PostStep, which run while the list is being walked.
void RemoveStepListener(PhysicsSystem& s, StepListener* l) { std::erase(s.impl().listeners, l); }

RigidBody* BodyComponentOf(const btCollisionObject* co) { return PhysicsSystem::Impl::RecOf(co)->rb; }

}  // namespace physics_internal

}  // namespace eng
