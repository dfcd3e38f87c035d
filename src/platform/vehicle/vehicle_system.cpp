// Cars on btRaycastVehicle. The package's own fixes for parking speed:
//  - a non-zero engine force makes Bullet ignore the brake on that wheel, so
//    a braked wheel never gets engine force;
//  - Bullet's brake is an impulse per step, so it is scaled by the step;
//  - off the throttle the engine brakes firmly at parking speed, and below
//    holdSpeedKmh every wheel holds;
//  - a car held for a moment while standing on its four wheels is locked to
//    the ground under it: it moves with the ground, weightless, and its
//    wheels only look for the ground. Bullet's wheel friction acts a step
//    behind gravity, so a braked car would otherwise creep downhill, and its
//    four wheels each correcting the whole body make it shake. A knock (or
//    the ground going away) unlocks it;
//  - well-damped suspension and a low roll influence keep it from rocking.
#include "platform/vehicle/vehicle_system.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/tuning.h"
#include "platform/physics/bullet_access.h"

namespace eng {

using namespace physics_internal;

namespace {

constexpr float kRadPerSecToRpm = 60.0f / (2.0f * kPi);
constexpr float kGravity = 9.81f;
constexpr float kRollingResistance = 0.015f;  // share of the load, when coasting
constexpr float kEngineBrakeSlow = 1.5f;      // m/s² off the throttle below kEngineBrakeKmh
constexpr float kEngineBrakeFast = 0.5f;
constexpr float kEngineBrakeKmh = 20;
constexpr float kLockSpeed = 0.5f;  // m/s: faster than this against the ground, a held car is not locked
constexpr float kLockSpin = 0.5f;   // rad/s
constexpr float kLockAfter = 0.3f;  // seconds of holding before the lock
constexpr float kDriveEfficiency = 0.85f;
constexpr float kLaunchRpm = 1800;  // clutch slip above idle when pulling away

// Where a ray from `from` to `to` first enters a box, as a fraction of the
// way, with the face's normal; the ray must start outside.
bool RayBox(const btVector3& from, const btVector3& to, const btTransform& pose, const btVector3& half,
            btScalar& fraction, btVector3& normal) {
  btTransform inv = pose.inverse();
  btVector3 o = inv * from, d = inv.getBasis() * (to - from);
  btScalar lo = 0, hi = 1;
  int axis = -1;
  btScalar sign = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-9f) {
      if (std::fabs(o[i]) > half[i]) return false;
      continue;
    }
    btScalar t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
    btScalar s = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > lo) {
      lo = t1;
      axis = i;
      sign = s;
    }
    hi = std::min(hi, t2);
    if (lo > hi) return false;
  }
  if (axis < 0) return false;  // inside the box
  btVector3 n(0, 0, 0);
  n[axis] = sign;
  normal = pose.getBasis() * n;
  fraction = lo;
  return true;
}

// Wheel rays: skip the car itself and volumes without contact response. Boxes
// (most of a level) are met in closed form; other shapes go to Bullet.
class WheelRaycaster final : public btVehicleRaycaster {
 public:
  WheelRaycaster(btCollisionWorld& w, const btCollisionObject* self) : world_(w), self_(self) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Best : btCollisionWorld::ClosestRayResultCallback {
      Best(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
      }
    } best(from, to);
    struct Walk : btBroadphaseRayCallback {
      Walk(const btVector3& a, const btVector3& b, const btCollisionObject* s, Best& r)
          : from(a), to(b), self(s), res(r) {
        btVector3 dir = (b - a).normalized();
        m_rayDirectionInverse[0] = dir[0] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[0];
        m_rayDirectionInverse[1] = dir[1] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[1];
        m_rayDirectionInverse[2] = dir[2] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[2];
        m_signs[0] = m_rayDirectionInverse[0] < 0;
        m_signs[1] = m_rayDirectionInverse[1] < 0;
        m_signs[2] = m_rayDirectionInverse[2] < 0;
        m_lambda_max = dir.dot(b - a);
      }
      bool process(const btBroadphaseProxy* p) override {
        auto* co = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (co == self || !co->hasContactResponse() || !(p->m_collisionFilterMask & kGroupQuery)) return true;
        const btCollisionShape* shape = co->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
          auto* box = static_cast<const btBoxShape*>(shape);
          btScalar f;
          btVector3 n;
          if (RayBox(from, to, co->getWorldTransform(), box->getHalfExtentsWithMargin(), f, n) &&
              f < res.m_closestHitFraction) {
            res.m_closestHitFraction = f;
            res.m_collisionObject = co;
            res.m_hitNormalWorld = n;
            res.m_hitPointWorld = from.lerp(to, f);
          }
          return true;
        }
        btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
        btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(co), shape, co->getWorldTransform(), res);
        return true;
      }
      btVector3 from, to;
      const btCollisionObject* self;
      Best& res;
    } walk(from, to, self_, best);
    world_.getBroadphase()->rayTest(from, to, walk);
    if (!best.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(best.m_collisionObject);
    if (!body) return nullptr;
    result.m_hitPointInWorld = best.m_hitPointWorld;
    result.m_hitNormalInWorld = best.m_hitNormalWorld.normalized();
    result.m_distFraction = best.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }

 private:
  btCollisionWorld& world_;
  const btCollisionObject* self_;
};

}  // namespace

std::unique_ptr<btVehicleRaycaster> physics_internal::MakeWheelRaycaster(btCollisionWorld& w,
                                                                         const btCollisionObject* self) {
  return std::make_unique<WheelRaycaster>(w, self);
}

namespace {

float Approach(float from, float to, float maxStep) {
  if (std::fabs(to - from) <= maxStep) return to;
  return from + std::copysign(maxStep, to - from);
}

ControlState Merge(const ControlState* s, int n) {
  ControlState m;
  for (int i = 0; i < n; ++i) {
    m.throttle = std::max(m.throttle, s[i].throttle);
    m.brake = std::max(m.brake, s[i].brake);
    m.steer += s[i].steer;
    m.handbrake = m.handbrake || s[i].handbrake;
  }
  m.throttle = std::clamp(m.throttle, 0.0f, 1.0f);
  m.brake = std::clamp(m.brake, 0.0f, 1.0f);
  m.steer = std::clamp(m.steer, -1.0f, 1.0f);
  return m;
}

}  // namespace

struct VehicleSystem::Impl final : StepListener {
  struct Car {
    CarController* car;
    std::shared_ptr<Object> keep;
    btRigidBody* chassis = nullptr;
    uint32_t bodyVersion = 0;
    std::unique_ptr<btVehicleRaycaster> ray;
    std::unique_ptr<btRaycastVehicle> v;
    btRaycastVehicle::btVehicleTuning tuning;
    Vec3 wheelRest[4];                // wheel centres in the car's object frame, suspension at rest
    float held = 0;                   // seconds the brakes have held the car
    float rpmWritten = -1;            // the engine speed the last step left
    uint64_t rpmFromOutside = ~0ull;  // the frame in which someone else set it
    ControlState own;                 // what the controls bound to this car alone hold
    bool ownBound = false;            // whether car->input points at `own`
  };

  World& world;
  PhysicsSystem& physics;
  VehicleSystem& owner;
  std::vector<std::unique_ptr<Car>> cars;
  std::vector<Component*> controls;  // live on-screen controls, in order

  Impl(World& w, PhysicsSystem& p, VehicleSystem& o) : world(w), physics(p), owner(o) {
    AddStepListener(physics, this);
  }
  ~Impl() override { RemoveStepListener(physics, this); }

  Car* Find(const CarController& c) {
    for (auto& x : cars)
      if (x->car == &c) return x.get();
    return nullptr;
  }

  // Where the wheels sit: the wheel objects' starting local positions, else
  // a rectangle of wheelBase × track.
  static void PlaceWheels(Car& s) {
    CarController& c = *s.car;
    for (int i = 0; i < 4; ++i) {
      Object* w = i < static_cast<int>(c.wheels.size()) ? c.wheels[static_cast<size_t>(i)].get() : nullptr;
      if (w && w->parent() == &c.object()) {
        s.wheelRest[i] = w->localPosition();
      } else {
        float x = (i % 2 == 0 ? -0.5f : 0.5f) * c.track;
        float z = (i < 2 ? 0.5f : -0.5f) * c.wheelBase;
        s.wheelRest[i] = {x, c.wheelRadius, z};
      }
    }
  }

  void Build(Car& s, RigidBody& rb) {
    CarController& c = *s.car;
    s.v.reset();
    s.chassis = BulletBody(rb);
    s.bodyVersion = rb.bodyVersion;
    s.ray = MakeWheelRaycaster(BulletWorld(physics), s.chassis);
    auto& t = s.tuning;
    t.m_suspensionStiffness = c.suspensionStiffness;
    t.m_suspensionCompression = c.suspensionCompression;
    t.m_suspensionDamping = c.suspensionRelaxation;
    t.m_maxSuspensionTravelCm = c.suspensionRestLength * 100.0f;
    t.m_frictionSlip = c.frictionSlip;
    t.m_maxSuspensionForce = std::max(rb.mass, 1.0f) * kGravity * 4.0f;
    s.v = std::make_unique<btRaycastVehicle>(t, s.chassis, s.ray.get());
    s.v->setCoordinateSystem(0, 1, 2);
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    for (int i = 0; i < 4; ++i) {
      Vec3 p = s.wheelRest[i] - rb.centerOfMass + Vec3{0, c.suspensionRestLength, 0};
      btWheelInfo& w = s.v->addWheel(ToBt(p), down, axle, c.suspensionRestLength, c.wheelRadius, t, i < 2);
      w.m_rollInfluence = c.rollInfluence;
    }
    s.v->resetSuspension();
  }

  const ControlState* InputOf(CarController& c) {
    if (!c.enabled()) return nullptr;
    return c.CurrentInput();
  }

  // ---- each step ----------------------------------------------------------

  void PreStep(World&, float h) override {
    for (auto& sp : cars) {
      Car& s = *sp;
      CarController& c = *s.car;
      RigidBody* rb = c.object().Get<RigidBody>();
      bool simulated = rb && c.object().activeInHierarchy() && BulletBody(*rb) && !rb->kinematic;
      if (!simulated) {
        s.v.reset();
        s.chassis = nullptr;
        continue;
      }
      if (!s.v || s.chassis != BulletBody(*rb) || s.bodyVersion != rb->bodyVersion) Build(s, *rb);
      if (!Drive(s, *rb, h)) s.v->updateVehicle(h);
    }
  }

  // Sets the wheels from the input; true when the car is locked at rest.
  bool Drive(Car& s, RigidBody& rb, float h) {
    CarController& c = *s.car;
    btRaycastVehicle& v = *s.v;
    const ControlState* in = InputOf(c);
    ControlState none;
    const ControlState& u = in ? *in : none;
    c.throttleInput = u.throttle;
    c.brakeInput = u.brake;
    c.steerInput = u.steer;
    c.handbrakeInput = u.handbrake;

    // Pedals: in the automatic box's reverse the brake pedal drives backwards.
    bool swap = VehicleSettings::automaticGear && !c.semiAutomaticGear && c.gear < 0;
    float accel = std::clamp(swap ? u.brake : u.throttle, 0.0f, 1.0f);
    float brake = std::clamp(swap ? u.throttle : u.brake, 0.0f, 1.0f);
    float dir = c.gear < 0 ? -1.0f : 1.0f;
    float speed = std::fabs(c.speedKmh);

    // Steering narrows with speed and turns at a limited rate.
    float narrow = std::clamp(speed / std::max(c.highSpeedKmh, 1.0f), 0.0f, 1.0f);
    float lock = c.maxSteerAngle + (c.highSpeedSteerAngle - c.maxSteerAngle) * narrow;
    c.steerAngle = Approach(c.steerAngle, std::clamp(u.steer, -1.0f, 1.0f) * lock,
                            c.steerSpeed * Tuning().steerResponse * h);
    float steerRad = c.steerAngle * kDeg2Rad;
    v.setSteeringValue(steerRad, 0);
    v.setSteeringValue(steerRad, 1);

    // Engine force from the torque curve, cut while shifting, in neutral and
    // at the rev limit.
    float ratio = c.GearRatio(c.gear);
    float wheelRpm = std::fabs(c.speedKmh / 3.6f) / std::max(c.wheelRadius, 0.05f) * kRadPerSecToRpm * ratio *
                     c.finalDrive;
    bool connected = !c.neutralGear && !c.changingGear;
    float drive = 0;
    bool limited = wheelRpm >= c.maxEngineRPM || (c.gear < 0 && -c.speedKmh >= c.maxReverseKmh);
    if (connected && accel > 0 && brake < 0.05f && !limited)
      drive = c.TorqueAt(c.rpm) * accel * ratio * c.finalDrive * kDriveEfficiency / std::max(c.wheelRadius, 0.05f);

    float mass = std::max(rb.mass, 1.0f);
    float wheelBrake = brake * c.maxBrakeTorque / std::max(c.wheelRadius, 0.05f);
    float rearBrake = u.handbrake ? c.handbrakeTorque / std::max(c.wheelRadius, 0.05f) : 0;
    bool hold = accel < 0.02f && speed < c.holdSpeedKmh;
    float holdForce = hold ? mass * kGravity : 0;  // more than the tyres can pass: a full stop
    float engineBrake = c.neutralGear ? 0 : (speed < kEngineBrakeKmh ? kEngineBrakeSlow : kEngineBrakeFast);
    float coast = accel < 0.02f ? (kRollingResistance * kGravity + engineBrake) * mass * 0.25f : 0;
    s.held = hold ? s.held + h : 0;
    if (s.held >= kLockAfter && Lock(s, mass)) {
      c.steerAngle = Approach(c.steerAngle, std::clamp(u.steer, -1.0f, 1.0f) * lock,
                              c.steerSpeed * Tuning().steerResponse * h);
      return true;
    }

    bool driftNow = c.drift && u.handbrake && accel > 0;
    for (int i = 0; i < 4; ++i) {
      bool front = i < 2;
      bool driven = c.rearWheelDrive ? !front : front;
      float f = std::max({wheelBrake + (front ? 0 : rearBrake), holdForce, coast});
      btWheelInfo& w = v.getWheelInfo(i);
      // A drift handbrake only loosens the rear: the throttle keeps pushing.
      if (driftNow && !front) f = 0;
      float engine = driven && f == 0 ? dir * drive * 0.5f : 0;
      v.applyEngineForce(engine, i);
      v.setBrake(engine != 0 ? 0 : f * h, i);
      w.m_frictionSlip = c.frictionSlip * (driftNow && !front ? c.driftRearGrip : 1.0f);
    }
    return false;
  }

  // Locks a car that stands on its four wheels to the ground under it.
  bool Lock(Car& s, float mass) {
    btRaycastVehicle& v = *s.v;
    btVector3 groundVel(0, 0, 0);
    for (int i = 0; i < 4; ++i) {
      btWheelInfo& w = v.getWheelInfo(i);
      v.updateWheelTransformsWS(w, false);
      v.rayCast(w);
      if (!w.m_raycastInfo.m_isInContact) return false;
      if (auto* g = static_cast<btRigidBody*>(w.m_raycastInfo.m_groundObject))
        groundVel += g->getVelocityInLocalPoint(w.m_raycastInfo.m_contactPointWS - g->getCenterOfMassPosition());
    }
    groundVel *= 0.25f;
    btRigidBody& b = *s.chassis;
    if ((b.getLinearVelocity() - groundVel).length() > kLockSpeed || b.getAngularVelocity().length() > kLockSpin)
      return false;
    b.setLinearVelocity(groundVel * b.getLinearFactor());
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.applyCentralForce(-b.getGravity() * mass);
    for (int i = 0; i < 4; ++i) {
      v.applyEngineForce(0, i);
      v.setBrake(0, i);
    }
    return true;
  }

  void PostStep(World&, float h) override {
    for (auto& sp : cars) {
      Car& s = *sp;
      CarController& c = *s.car;
      if (!s.v) {
        Idle(c, h);
        continue;
      }
      btRaycastVehicle& v = *s.v;
      // Speed against the ground under the wheels (a moving platform counts as still).
      btVector3 ground(0, 0, 0);
      int on = 0;
      for (int i = 0; i < 4; ++i) {
        const btWheelInfo& w = v.getWheelInfo(i);
        if (!w.m_raycastInfo.m_isInContact) continue;
        ++on;
        if (auto* g = static_cast<btRigidBody*>(w.m_raycastInfo.m_groundObject))
          ground += g->getVelocityInLocalPoint(w.m_raycastInfo.m_contactPointWS - g->getCenterOfMassPosition());
      }
      if (on) ground /= static_cast<btScalar>(on);
      c.wheelsOnGround = on;
      btVector3 rel = s.chassis->getLinearVelocity() - ground;
      c.speedKmh = rel.dot(v.getForwardVector()) * 3.6f;

      // Engine speed: tied to the wheels in gear, free in neutral or mid-shift.
      float ratio = c.GearRatio(c.gear);
      bool swap = VehicleSettings::automaticGear && !c.semiAutomaticGear && c.gear < 0;
      float accel = swap ? c.brakeInput : c.throttleInput;
      float wheelRpm = std::fabs(c.speedKmh / 3.6f) / std::max(c.wheelRadius, 0.05f) * kRadPerSecToRpm * ratio *
                       c.finalDrive;
      bool connected = !c.neutralGear && !c.changingGear && on > 0;
      float target;
      if (connected) {
        float slip = std::clamp(1.0f - wheelRpm / (c.minEngineRPM + kLaunchRpm), 0.0f, 1.0f);
        target = std::max(wheelRpm, c.minEngineRPM + accel * kLaunchRpm * slip);
      } else {
        target = c.minEngineRPM + accel * (c.maxEngineRPM - c.minEngineRPM);
      }
      // An engine speed set from outside (a script, a test) holds for the
      // frame it was set in, so the car's behaviours see it; then the engine
      // carries on from there.
      uint64_t frame = world.time().frameCount;
      if (c.rpm != s.rpmWritten && s.rpmWritten >= 0) s.rpmFromOutside = frame;
      if (s.rpmFromOutside != frame) {
        float rate = connected ? 15.0f : 5.0f;
        c.rpm += (target - c.rpm) * std::min(1.0f, h * rate);
        c.rpm = std::clamp(c.rpm, 0.0f, c.maxEngineRPM);
      }
      s.rpmWritten = c.rpm;
      Wheels(s);
    }
  }

  static void Idle(CarController& c, float h) {
    // Not simulated (no body, kinematic, inactive): the engine idles, the
    // speed reads what the body does. A car with no body keeps its rpm so a
    // scene can drive the gauges by hand.
    RigidBody* rb = c.object().Get<RigidBody>();
    if (!rb) return;
    c.speedKmh = Dot(rb->velocity, c.object().forward()) * 3.6f;
    c.rpm += (c.minEngineRPM - c.rpm) * std::min(1.0f, h * 5.0f);
    c.wheelsOnGround = 0;
  }

  // The wheel objects follow the simulated wheels: travel, steer and spin.
  static void Wheels(Car& s) {
    CarController& c = *s.car;
    for (int i = 0; i < 4 && i < static_cast<int>(c.wheels.size()); ++i) {
      Object* w = c.wheels[static_cast<size_t>(i)].get();
      if (!w || w->parent() != &c.object()) continue;
      const btWheelInfo& info = s.v->getWheelInfo(i);
      float travel = c.suspensionRestLength - info.m_raycastInfo.m_suspensionLength;
      w->SetLocalPosition(s.wheelRest[i] + Vec3{0, travel, 0});
      Quat steer = Quat::AxisAngle({0, 1, 0}, info.m_steering * kRad2Deg);
      float spin = std::fmod(info.m_rotation, 2 * kPi) * kRad2Deg;
      w->SetLocalRotation(steer * Quat::AxisAngle({1, 0, 0}, spin));
    }
  }

  // ---- per frame ------------------------------------------------------------

  static void Apply(const ControlButton& b, ControlState& t) {
    if (!b.pressed) return;
    if (b.role == "throttle" || b.role == "race") t.throttle = 1;
    else if (b.role == "brake") t.brake = 1;
    else if (b.role == "handbrake") t.handbrake = true;
    else if (b.role == "left") t.steer -= 1;
    else if (b.role == "right") t.steer += 1;
  }

  // Controls bound to one car drive that car alone, never the player's.
  void OwnInputs() {
    for (auto& sp : cars) {
      Car& s = *sp;
      ControlState t;
      bool bound = false;
      for (Component* c : controls)
        if (auto* b = dynamic_cast<ControlButton*>(c); b && b->car.get() == &s.car->object()) {
          bound = true;
          Apply(*b, t);
        }
      s.own = t;
      if (bound) s.car->input = &s.own;
      else if (s.ownBound && s.car->input == &s.own) s.car->input = nullptr;
      s.ownBound = bound;
    }
  }

  ControlState TouchInput() {
    ControlState t;
    for (Component* c : controls) {
      if (auto* b = dynamic_cast<ControlButton*>(c)) {
        if (!b->car.get()) Apply(*b, t);
      } else if (auto* w = dynamic_cast<SteeringWheel*>(c)) {
        t.steer += w->output();
      } else if (auto* j = dynamic_cast<Joystick*>(c)) {
        t.steer += j->x;
        t.throttle = std::max(t.throttle, std::clamp(j->y, 0.0f, 1.0f));
        t.brake = std::max(t.brake, std::clamp(-j->y, 0.0f, 1.0f));
      } else if (auto* m = dynamic_cast<MobileControls*>(c)) {
        if (m->scheme == 1) t.steer += m->tiltSteer;
      }
    }
    t.steer = std::clamp(t.steer, -1.0f, 1.0f);
    return t;
  }
};

VehicleSystem::VehicleSystem(World& w, PhysicsSystem& physics) : impl_(std::make_unique<Impl>(w, physics, *this)) {}
VehicleSystem::~VehicleSystem() = default;

void VehicleSystem::BeforeFrame(World&) {
  slots[static_cast<int>(InputSource::Touch)] = impl_->TouchInput();
  impl_->OwnInputs();
  controls = Merge(slots, static_cast<int>(InputSource::kCount));
}

void VehicleSystem::AddCar(CarController& c) {
  if (impl_->Find(c)) return;
  auto s = std::make_unique<Impl::Car>();
  s->car = &c;
  s->keep = c.object().shared_from_this();
  Impl::PlaceWheels(*s);
  impl_->cars.push_back(std::move(s));
}

void VehicleSystem::RemoveCar(CarController& c) {
  if (auto* s = impl_->Find(c); s && s->ownBound && c.input == &s->own) c.input = nullptr;
  std::erase_if(impl_->cars, [&](const std::unique_ptr<Impl::Car>& x) { return x->car == &c; });
}

std::vector<btRaycastVehicle*> VehicleSystem::bulletVehicles() const {
  std::vector<btRaycastVehicle*> out;
  for (auto& s : impl_->cars)
    if (s->v) out.push_back(s->v.get());
  return out;
}

void VehicleSystem::ControlChanged(Component& c, bool live) {
  auto& v = impl_->controls;
  bool has = std::find(v.begin(), v.end(), &c) != v.end();
  if (live && !has) v.push_back(&c);
  if (!live && has) std::erase(v, &c);
}

}  // namespace eng
