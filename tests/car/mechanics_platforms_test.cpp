#include "car/mechanics_platforms.h"

#include <gtest/gtest.h>

#include "car/mechanics_support.h"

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

}  // namespace
