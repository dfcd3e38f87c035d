#include "car/mechanics_platforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "car/mechanics_parking.h"
#include "car/mechanics_support.h"
#include "platform/vehicle/vehicle.h"

namespace {

using mechanics_test::MechanicsWorld;
constexpr double kHalfFrame = 0.5 / 60;

// The platform carries the car along X for 8 s, the ramp tilts it up for 4 s;
// both pin the car along Z for that long and then clear every constraint,
// also one the car had before it drove in.
TEST(MechanicsPlatform, PinsZForTheHoldThenClearsEveryConstraint) {
  struct Case {
    const char* scene;
    const char* animated;
    const char* volume;
    double hold;
  } cases[] = {{"platform", "Deck", "Trigger", 8}, {"ramp", "Hinge", "DeckBay", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    MechanicsWorld w(c.scene);
    eng::RigidBody& car = w.Body("Car");
    eng::Object& trigger = w.Obj(c.volume);
    const car::PlatformTrigger& mover = *trigger.Get<car::PlatformTrigger>();
    eng::Animation& anim = w.Anim(c.animated);
    car.SetConstraints(eng::kFreezeRotationY);
    eng::Vec3 start = car.object().position();

    ASSERT_TRUE(w.DriveUntil(car, {0, 0, 2}, [&] { return car.constraints != eng::kFreezeRotationY; }));
    EXPECT_EQ(car.constraints, eng::kFreezePositionZ);
    EXPECT_TRUE(mover.check);
    EXPECT_TRUE(anim.enabled());
    EXPECT_FALSE(trigger.Get<eng::BoxCollider>()->enabled());
    EXPECT_EQ(MechanicsWorld::Count(w.Log(), "Player a gya"), 1);
    const bool platform = std::string(c.scene) == "platform";
    if (platform) { EXPECT_EQ(w.Obj("Rider").parent(), &trigger); }
    double t0 = w.Now();

    w.world().SendContact(eng::World::Contact::TriggerEnter, trigger, car.object());
    for (;;) {
      w.Frame();
      if (w.Now() - t0 >= c.hold - kHalfFrame) break;
      ASSERT_EQ(car.constraints, eng::kFreezePositionZ) << "at " << w.Now() - t0;
      ASSERT_TRUE(mover.check);
    }
    EXPECT_NEAR(w.Now() - t0, c.hold, 1e-4);
    EXPECT_EQ(car.constraints, eng::kConstraintNone);
    EXPECT_FALSE(mover.check);

    eng::Vec3 end = car.object().position();
    if (platform) {
      EXPECT_GT(end.x - start.x, 10.0f) << "carried along with the platform";
      EXPECT_EQ(w.Obj("Rider").parent(), &trigger) << "the rider stays on";
    } else {
      EXPECT_GT(end.y - start.y, 0.4f) << "lifted by the tilting ramp";
    }
    // A second drive in, after the hold, does nothing either.
    w.world().SendContact(eng::World::Contact::TriggerEnter, trigger, car.object());
    EXPECT_EQ(car.constraints, eng::kConstraintNone);
    EXPECT_EQ(MechanicsWorld::Count(w.Log(), "Player a gya"), 0);
  }
}

// On the real car and levels: a player who rolls onto the deck and then holds
// the brake all through the ride (at rest the automatic gearbox would make
// that reverse) rides in the box painted on the deck; the lift parks it up
// top, and after the ramp's tilt the car follows the brake again.
TEST(MechanicsRide, BrakeHeldAllThroughTheRideKeepsTheCarInItsBox) {
  const struct {
    const char* what;
    const char* level;
    int number;
    const char* spot;
    float x, z;        // the start, in the level, square 12 m before the deck
    bool parksOnRide;  // the ride itself brings the car to its spot
  } rides[] = {{"lift", "Level10", 10, "RoofSpot_1", 4.5f, 8, true},
               {"ramp", "Level09", 9, "RampSpot_1", 4.5f, 5, false}};
  for (const auto& r : rides) {
    SCOPED_TRACE(r.what);
    testing_support::WorldHarness h;
    h.Run("pref CarSelect 1\nset MainMenu.LevelNo " + std::to_string(r.number) + "\nscene 3\nstep\nwait 5.1");
    eng::Object* car = h.world().Find("Car1");
    eng::Object* lvl = h.world().Find(r.level);
    eng::Object* spot = h.world().Find(r.spot);
    ASSERT_TRUE(car && lvl && spot);
    const eng::GroundMarking* bay = car::BayOf(h.world(), *spot);
    ASSERT_NE(bay, nullptr);
    eng::Vec3 at = lvl->TransformPoint({r.x, 0, r.z});
    at.y = car->position().y;
    car->SetPosition(at);
    car->SetRotation(lvl->rotation());
    const auto* body = car->Get<eng::RigidBody>();
    auto& in = eng::InputSlot(h.world(), eng::InputSource::Console);
    const eng::Vec3 ahead = lvl->rotation() * eng::Vec3{0, 0, 1};
    bool rode = false;
    float worstX = 0, worstZ = 0;  // the car's centre off the bay's, across and along, while it rides
    auto watching = [&] { return h.Run("get FunParking.checkcf") == "true\n"; };
    for (int f = 0; f < 60 * 30 && watching() && !(rode && body->constraints == 0); ++f) {
      in = {};
      if (body->constraints != 0) {
        rode = true;
        in.brake = 1;
        const eng::Object& b = bay->object();
        const eng::Vec3 off = b.rotation().Inverse() * (car->position() - b.position());
        worstX = std::max(worstX, std::fabs(off.x));
        worstZ = std::max(worstZ, std::fabs(off.z));
      } else {
        in.throttle = std::clamp((1.2f - eng::Dot(body->velocity, ahead)) * 0.8f, 0.0f, 1.0f);
      }
      h.Frames(1);
    }
    ASSERT_TRUE(rode) << "never reached the deck";
    EXPECT_LT(worstX, 0.5f);
    EXPECT_LT(worstZ, 0.6f) << "the whole car within the bay's lines";
    if (r.parksOnRide) {
      EXPECT_FALSE(watching()) << "not parked";
    } else {
      in.brake = 1;
      h.Frames(2);
      EXPECT_EQ(car->Get<eng::CarController>()->brakeInput, 1.0f) << "the brake is the player's again";
    }
    in = {};
  }
}

}  // namespace
