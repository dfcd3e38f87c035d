// Bodies, colliders, triggers and their events on real Bullet.
#include <gtest/gtest.h>

#include <cstring>

#include "physics/physics_support.h"

using physics_test::Scene;
using physics_test::SceneHarness;

namespace {

// Compares the raw bytes, with no tolerance, so even 0 and -0 count as different. Used where a
// held body must not drift at all.
bool SameBits(eng::Vec3 a, eng::Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Follows one contact through its life: a single begin, a stay for as long as the box rests, and
// an end even though the box ceases to exist.
TEST(PhysicsBodies, BoxFallsRestsAndEndsItsContactWhenDestroyed) {
  Scene s;
  auto& ground = s.Ground();
  auto& box = s.Box("Crate", {0, 3, 0}, {1, 1, 1}, 10);
  auto& onBox = s.Record(box);
  auto& onGround = s.Record(ground);
  s.Frames(180);
  // A box 1 m high on ground at y 0 rests with its centre at 0.5.
  EXPECT_NEAR(box.position().y, 0.5f, 0.03f);
  EXPECT_EQ(onBox.Count("begin:Ground"), 1);
  EXPECT_GT(onBox.Count("stay:Ground"), 100);
  EXPECT_EQ(onGround.Count("begin:Crate"), 1);
  // The ground's recorder is used from here on, as the box's own goes with the box.
  s.w().Destroy(box);
  s.Frames(2);
  EXPECT_EQ(onGround.Count("end:Crate"), 1);
  EXPECT_EQ(onGround.events.back(), "end:Crate");
}

// The ground has a collider but no rigid body, so the hit names an object and a null body. Moving
// or disabling it must be seen by the very next query, without a frame in between.
TEST(PhysicsBodies, StaticColliderFollowsItsObjectAndSwitchesOff) {
  Scene s;
  auto& ground = s.Ground();
  auto& box = s.Box("Crate", {5, 0.5f, 0}, {1, 1, 1}, 10);
  s.Frames(30);
  auto* phys = eng::Physics(s.w());
  eng::RayHit hit;
  ASSERT_TRUE(phys->Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
  EXPECT_EQ(hit.object, &ground);
  EXPECT_NEAR(hit.point.y, 0, 1e-4);
  EXPECT_EQ(hit.body, nullptr);
  ground.SetPosition({0, -2.5f, 0});  // moved by the scene: the volume goes with it
  ASSERT_TRUE(phys->Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
  // With the centre at -2.5 the top is at -2, so the slab is 1 m thick. The crate then comes to
  // rest half its height above that, at -1.5.
  EXPECT_NEAR(hit.point.y, -2, 1e-4);
  // The crate was at rest when its support was moved away, so this also checks that it starts to
  // fall again.
  s.Frames(60);
  EXPECT_NEAR(box.position().y, -1.5f, 0.05f);
  ground.Get<eng::BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(phys->Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
  s.Frames(60);
  EXPECT_LT(box.position().y, -5.0f);  // nothing holds it now
}

// Queries between steps skip placing the static volumes again while none of
// their objects has moved: each way one can move must still be seen.
TEST(PhysicsBodies, QueriesFindStaticVolumesWhereverTheirObjectsWent) {
  Scene s;
  s.Ground();
  auto& post = s.w().CreateObject("Post");  // a bare parent, no body
  auto& sign = s.Box("Sign", {0, 1.5f, 0}, {1, 1, 1});
  // The sign now moves through its parent, without its own local position changing.
  sign.SetParent(&post);
  auto& cart = s.Box("Cart", {10, 0.25f, 0}, {2, 0.5f, 2}, 20);
  auto& sensor = s.Box("Sensor", {10, 3, 0}, {1, 1, 1}, 0, true);
  sensor.SetParent(&cart);  // rides the cart
  s.Frames(10);
  auto* phys = eng::Physics(s.w());
  // The sensor is a trigger, which a ray passes by unless asked to report it.
  eng::QueryOptions triggers{.hitTriggers = true};
  // Looks straight down at the given x and names the highest object there, or null for none.
  auto top = [&](float x) {
    eng::RayHit hit;
    return phys->Raycast({x, 10, 0}, {0, -1, 0}, 20, hit, triggers) ? hit.object : nullptr;
  };
  ASSERT_EQ(top(0), &sign);
  post.SetPosition({4, 0, 0});  // the parent moves, the sign with it
  EXPECT_EQ(top(4), &sign);
  EXPECT_NE(top(0), &sign);
  cart.SetPosition({20, 0.25f, 0});               // moved while the sensor rides it,
  // While the cart has an active body the sensor belongs to it; once the body is off, the sensor
  // has to be placed like a static volume at the cart's new position.
  cart.Get<eng::RigidBody>()->SetEnabled(false);  // which then rides nothing
  EXPECT_EQ(top(20), &sensor);
  EXPECT_NE(top(10), &sensor);
  cart.SetPosition({30, 0.25f, 0});
  EXPECT_EQ(top(30), &sensor);
  // A step in between leaves the volumes freshly placed, so the move after it must be noticed by
  // itself.
  s.Frames(1);
  // The sensor moves 5 m along z, out of the ray at z 0, which then reaches the cart beneath.
  sensor.SetLocalPosition({0, 2.75f, 5});
  EXPECT_EQ(top(30), &cart);
}

TEST(PhysicsBodies, KinematicPlatformCarriesWhatStandsOnIt) {
  Scene s;
  s.Ground();
  auto& deck = s.Box("Deck", {0, 1, 0}, {6, 0.5f, 6}, 100);
  // A kinematic body is moved by its object's position and is not pushed by the crate or pulled
  // down by gravity.
  deck.Get<eng::RigidBody>()->kinematic = true;
  // The deck's top is at 1.25, so the crate starts resting on it with its centre at 1.75.
  auto& crate = s.Box("Crate", {0, 1.75f, 0}, {1, 1, 1}, 5);
  s.Frames(30);
  float x0 = crate.position().x;
  for (int i = 0; i < 120; ++i) {  // the deck slides 2 m along X, the way an animation moves it
    deck.SetPosition(deck.position() + eng::Vec3{1.0f / 60.0f, 0, 0});
    s.Frames(1);
  }
  // Nobody sets this velocity: it has to be derived from the moves, 1/60 m in each 1/60 s.
  // Friction needs it to carry the crate along.
  EXPECT_NEAR(deck.Get<eng::RigidBody>()->velocity.x, 1.0f, 0.01f);
  EXPECT_NEAR(crate.position().x - x0, 2.0f, 0.1f);
  EXPECT_NEAR(crate.position().y, 1.75f, 0.05f);
}

TEST(PhysicsBodies, ChildCollidersJoinTheirParentsBody) {
  Scene s;
  s.Ground();
  auto& cart = s.Box("Cart", {0, 2, 0}, {2, 0.5f, 2}, 20);
  auto& mast = s.w().CreateObject("Mast", &cart);
  mast.SetLocalPosition({0.5f, 1, 0});
  // The mast gets a collider but no body of its own, which is what makes it a second shape of the
  // cart's body.
  s.w().AddComponent<eng::BoxCollider>(mast).size = {0.3f, 1.5f, 0.3f};
  auto& onCart = s.Record(cart);
  s.Frames(90);
  // One body of two shapes: it lands once, upright, and the mast rides along.
  EXPECT_EQ(onCart.Count("begin:Ground"), 1);
  EXPECT_NEAR(cart.position().y, 0.25f, 0.03f);
  EXPECT_NEAR(mast.position().x, 0.5f, 1e-3f);
  eng::RayHit hit;
  ASSERT_TRUE(eng::Physics(s.w())->Raycast({0.5f, 10, 0}, {0, -1, 0}, 20, hit));
  // The hit tells the two apart: the object is the child that was struck, the body is the one that
  // moves.
  EXPECT_EQ(hit.object, &mast);
  EXPECT_EQ(hit.body, cart.Get<eng::RigidBody>());
  EXPECT_NEAR(hit.point.y, 2.0f, 0.03f);  // the mast top: 0.25 + 1 + 0.75
}

// Checks three time scales on one falling box: very slow, stopped, and normal with a long frame.
TEST(PhysicsBodies, TimeScaleSlowsStepsWithoutStutterAndCatchUpIsCapped) {
  Scene s;
  s.Ground();
  auto& box = s.Box("Crate", {0, 20, 0}, {1, 1, 1}, 1);
  box.Get<eng::RigidBody>()->SetVelocity({0, -6, 0});
  auto& p = s.physics();
  s.w().time().timeScale = 0.01f;
  float last = box.position().y;
  for (int i = 0; i < 30; ++i) {
    s.Frames(1);
    // One short step each frame, not one long step every hundred frames.
    EXPECT_EQ(p.lastFrameSteps(), 1);
    // A frame of 1/60 s at scale 0.01 is 1/6000 s, so at 6 m/s the box falls 0.001 m. The
    // tolerance leaves room for the little speed that gravity adds.
    EXPECT_NEAR(last - box.position().y, 6.0f / 6000.0f, 2e-5f);
    last = box.position().y;
  }
  s.w().time().timeScale = 0;
  s.Frames(5);
  EXPECT_EQ(p.lastFrameSteps(), 0);
  // With no step taken the position must be exactly the same, not just close.
  EXPECT_EQ(box.position().y, last);
  s.w().time().timeScale = 1;
  s.w().Frame(0.25f);  // a long hitch
  // A quarter of a second is worth 15 frames of 1/60 s; the step count stops at the limit instead
  // of making up for the whole hitch.
  EXPECT_EQ(p.lastFrameSteps(), p.maxStepsPerFrame);
}

// The crate reaches up to y 1, the middle of the query box, while the ground's top at 0 lies below
// it. The same query is run three times with different options.
TEST(PhysicsQueries, OverlapBoxSeesTriggersOnlyWhenAsked) {
  Scene s;
  s.Ground();
  auto& zone = s.Box("Zone", {0, 1, 0}, {2, 2, 2}, 0, true);
  auto& crate = s.Box("Crate", {0.5f, 0.5f, 0}, {1, 1, 1}, 10);
  s.Frames(1);
  auto* p = eng::Physics(s.w());
  auto solid = p->OverlapBox({0, 1, 0}, {0.9f, 0.4f, 0.9f}, {});
  ASSERT_EQ(solid.size(), 1u);
  EXPECT_EQ(&solid[0]->object(), &crate);
  eng::QueryOptions o;
  o.hitTriggers = true;
  auto all = p->OverlapBox({0, 1, 0}, {0.9f, 0.4f, 0.9f}, {}, o);
  EXPECT_EQ(all.size(), 2u);
  // Ignoring the crate's body leaves the trigger alone, so the two options work together.
  o.ignore = crate.Get<eng::RigidBody>();
  auto rest = p->OverlapBox({0, 1, 0}, {0.9f, 0.4f, 0.9f}, {}, o);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(&rest[0]->object(), &zone);
}

// ---- the car in the test lot -------------------------------------------------

TEST(PhysicsContacts, CarIntoAWallBeginsOnceStaysWhilePressedAndEndsOnceWhenBackingOff) {
  SceneHarness h;
  h.Run("scene 0");
  auto& car = h.Obj("Car");
  // Starts 8 m short of the wall, and the frames that follow let the car settle before it drives.
  car.SetPosition({0, 0.05f, 62});
  auto& rec = h.Record(car);
  h.Frames(30);
  h.Drive(0.35f, 0, 0);
  h.Frames(360);  // reaches the wall at z 70 and keeps pushing
  EXPECT_EQ(rec.Count("begin:Wall"), 1);
  EXPECT_GT(rec.Count("stay:Wall"), 60);
  EXPECT_EQ(rec.Count("end:Wall"), 0);
  // The last event is still a stay, so the contact neither ended nor flickered while the car kept
  // pushing.
  EXPECT_EQ(rec.events.back(), "stay:Wall");
  h.Drive(0, 1, 0);  // brake: the automatic box selects reverse and backs off
  h.Frames(180);
  // A negative speed is reverse. The begin count must still be 1, so backing off did not make a
  // second contact.
  EXPECT_LT(h.Car().speedKmh, -1);
  EXPECT_EQ(rec.Count("begin:Wall"), 1);
  EXPECT_EQ(rec.Count("end:Wall"), 1);
}

TEST(PhysicsContacts, DrivingThroughATriggerEntersOnceAndExitsOnce) {
  SceneHarness h;
  h.Run("scene 0");
  auto& car = h.Obj("Car");
  auto& gate = h.Obj("Gate");
  // The run ends beyond z 26, past the gate, so an enter without its exit would show.
  car.SetPosition({0, 0.05f, 14});
  auto& onCar = h.Record(car);
  auto& onGate = h.Record(gate);
  auto& onCabin = h.Record(h.Obj("Cabin"));
  h.Frames(30);
  h.Drive(0.4f, 0, 0);
  h.Frames(300);
  EXPECT_GT(car.position().z, 26);
  // The car's root hears once although both its colliders passed; the cabin
  // (a collider of its own) hears too; the gate hears of each collider's object.
  EXPECT_EQ(onCar.Count("enter:Gate"), 1);
  EXPECT_EQ(onCar.Count("exit:Gate"), 1);
  EXPECT_GT(onCar.Count("tstay:Gate"), 5);
  EXPECT_EQ(onCabin.Count("enter:Gate"), 1);
  EXPECT_EQ(onGate.Count("enter:Car"), 1);
  EXPECT_EQ(onGate.Count("enter:Cabin"), 1);
  EXPECT_EQ(onGate.Count("exit:Car"), 1);
  // A trigger reports enter and exit, not the begin of a solid contact, and so does not block the
  // car.
  EXPECT_EQ(onCar.Count("begin:Gate"), 0);
}

TEST(PhysicsContacts, ATriggerThatSwitchesItselfOffEndsTheCarsStay) {
  SceneHarness h;
  h.Run("scene 0");
  auto& car = h.Obj("Car");
  auto& gate = h.Obj("Gate");
  car.SetPosition({0, 0.05f, 14});
  auto& onCar = h.Record(car);
  h.Frames(30);
  h.Drive(0.4f, 0, 0);
  // Limits the wait to 600 frames, so a car that misses the gate fails the assertion below and
  // does not hang the test.
  int frames = 0;
  while (onCar.Count("enter:Gate") == 0 && frames++ < 600) h.Frames(1);
  ASSERT_EQ(onCar.Count("enter:Gate"), 1);
  gate.Get<eng::BoxCollider>()->SetEnabled(false);
  h.Frames(1);
  // The car is still inside the gate's volume, so the exit comes from switching the collider off
  // and not from driving out.
  EXPECT_EQ(onCar.events.back(), "exit:Gate");
  h.Frames(200);
  EXPECT_EQ(onCar.Count("enter:Gate"), 1);  // off stays off
}

// Freezing is checked for exact equality, since a small correction each step would add up to a
// visible drift.
TEST(PhysicsConstraints, FrozenXKeepsItsBitsWhileTheCarMovesAlongZAndTurns) {
  SceneHarness h;
  h.Run("scene 0");
  auto& car = h.Obj("Car");
  h.Frames(30);
  auto* rb = car.Get<eng::RigidBody>();
  rb->SetConstraints(eng::kFreezePositionX);
  h.Frames(1);
  // The position is taken one frame after the freeze, when the constraint is already in force.
  eng::Vec3 start = car.position();
  float yaw0 = car.rotation().EulerDegrees().y;
  h.Drive(0.6f, 0, 0.4f);
  h.Frames(150);
  EXPECT_EQ(car.position().x, start.x);
  EXPECT_GT(std::fabs(car.position().z - start.z), 2);
  float turned = std::fabs(car.rotation().EulerDegrees().y - yaw0);
  // Yaw wraps at 360, so the shorter way round is used: from 350 to 5 degrees the difference is
  // 345, but the turn is 15.
  EXPECT_GT(std::min(turned, 360 - turned), 10);
  rb->SetConstraints(eng::kFreezeAll);
  h.Frames(1);
  eng::Vec3 held = car.position();
  eng::Quat heldRot = car.rotation();
  // The throttle is still applied from the earlier Drive call, so the car is held against its own
  // engine. For the same reason it drives off once the constraints are lifted.
  h.Frames(120);
  EXPECT_TRUE(SameBits(car.position(), held));
  EXPECT_EQ(car.rotation(), heldRot);
  rb->SetConstraints(eng::kConstraintNone);
  h.Frames(120);
  EXPECT_GT(eng::Length(car.position() - held), 1);
}

TEST(PhysicsConstraints, AKinematicCarStopsWhereItIs) {
  SceneHarness h;
  h.Run("scene 0");
  auto& car = h.Obj("Car");
  h.Drive(1, 0, 0);
  h.Frames(120);
  // The car must be moving fast first, or standing still afterwards would prove nothing.
  ASSERT_GT(h.Car().speedKmh, 20);
  h.Run("set RigidBody.kinematic true");
  h.Frames(1);
  eng::Vec3 at = car.position();
  h.Frames(120);
  EXPECT_TRUE(SameBits(car.position(), at));
  EXPECT_EQ(h.Get("RigidBody.kinematic"), "true");
  // The old speed must be dropped as well as the motion stopped.
  EXPECT_EQ(Length(car.Get<eng::RigidBody>()->velocity), 0);
}

// The cones are compared along with the car, because collisions are where small differences in
// order would grow. The pose holds floats alone, so its bytes can be compared directly.
TEST(PhysicsDeterminism, ARecordedDriveGivesTheSameBitsTwice) {
  struct Pose {
    eng::Vec3 car, cone1, cone2;
    eng::Quat rot;
    float rpm;
  };
  // Each run builds a new harness and loads the scene again, so nothing carries over from the
  // first to the second. The drive lasts 510 frames in six stretches of throttle, brake and
  // steering.
  auto run = [] {
    SceneHarness h;
    h.Run("scene 0");
    const struct {
      float t, b, s;
      int frames;
    } drive[] = {{1, 0, 0.1f, 90}, {0.6f, 0, -0.3f, 60}, {0, 1, 0, 90},
                 {0, 1, 0.5f, 90}, {0.3f, 0, 0.8f, 120}, {0, 0, 0, 60}};
    for (auto& d : drive) {
      h.Drive(d.t, d.b, d.s);
      h.Frames(d.frames);
    }
    return Pose{h.Obj("Car").position(), h.Obj("Cone1").position(), h.Obj("Cone2").position(), h.Obj("Car").rotation(),
                h.Car().rpm};
  };
  Pose a = run(), b = run();
  // Makes sure the car really travelled; two cars that stayed at the start would match trivially.
  EXPECT_GT(eng::Length(a.car), 5);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(PhysicsBodies, TheConsoleSetsAVelocityAndReadsItBack) {
  Scene s;
  s.Ground();
  auto& box = s.Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 10);
  // Without friction the crate keeps its speed: 3 m/s for 30 frames, or half a second, gives the
  // 1.5 m expected below.
  box.Get<eng::BoxCollider>()->friction = 0;
  s.Frames(10);
  s.h.Run("set RigidBody.velocity 3 0 0");
  s.Frames(30);
  EXPECT_NEAR(box.position().x, 1.5f, 0.1f);
  std::string out, err;
  ASSERT_TRUE(s.h.TryRun("get RigidBody.velocity", out, err)) << err;
  // The console prints the whole vector, and stof reads its first number, which is x.
  EXPECT_NEAR(std::stof(out), 3.0f, 0.2f);  // a little drag
}
