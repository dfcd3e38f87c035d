#include <gtest/gtest.h>

#include "car/mechanics_support.h"

namespace {

using mechanics_test::MechanicsWorld;
constexpr double kHalfFrame = 0.5 / 60;

float Distance(eng::Vec3 a, eng::Vec3 b) { return eng::Length(a - b); }

// The car drives into the first point, is held for 2 s however hard it is
// pushed, and is then free with the first point gone and the final spot shown.
TEST(MechanicsTwoPoint, HoldsTheCarTwoSecondsThenShowsTheFinalSpot) {
  MechanicsWorld w("two_point");
  eng::RigidBody& car = w.Body("Car");
  eng::Object& marker = w.Obj("HoldMarker");
  eng::Object& arrow = w.Obj("Arrow1");
  eng::Object& point2 = w.Obj("Point2");
  EXPECT_FALSE(marker.activeSelf());
  ASSERT_TRUE(w.DriveUntil(car, {0, 0, 4}, [&] { return car.constraints == eng::kFreezeAll; }));
  EXPECT_EQ(MechanicsWorld::Count(w.Log(), "Player a gya"), 1);
  double t0 = w.Now();
  eng::Vec3 held = car.object().position();
  EXPECT_TRUE(marker.activeInHierarchy());

  for (;;) {
    car.SetVelocity({0, 0, 4});
    w.Frame();
    if (w.Now() - t0 >= 2 - kHalfFrame) break;
    ASSERT_EQ(car.constraints, eng::kFreezeAll) << "at " << w.Now() - t0;
    EXPECT_LT(Distance(car.object().position(), held), 1e-3f);
    EXPECT_TRUE(marker.activeInHierarchy());
    EXPECT_FALSE(point2.activeInHierarchy());
    EXPECT_TRUE(arrow.activeInHierarchy());
  }
  // The frame at 2 s.
  EXPECT_NEAR(w.Now() - t0, 2, 1e-4);
  EXPECT_EQ(car.constraints, eng::kConstraintNone);
  EXPECT_EQ(w.world().FindAny("Point1"), nullptr);
  EXPECT_TRUE(point2.activeInHierarchy());
  EXPECT_FALSE(marker.activeInHierarchy());
  EXPECT_FALSE(arrow.activeInHierarchy());
  // Free again: the car drives on toward the final spot.
  eng::Vec3 before = car.object().position();
  for (int i = 0; i < 30; ++i) {
    car.SetVelocity({0, 0, 4});
    w.Frame();
  }
  EXPECT_GT(car.object().position().z - before.z, 1.0f);
}

// The first version releases the object tagged "PParking" found at start;
// without one it releases the car that entered.
TEST(MechanicsTwoPoint, PlainPointReleasesThePParkingBodyOrTheCar) {
  struct Case {
    const char* scene;
    const char* released;
    int32_t carAfter;
  } cases[] = {
      {"plain_pparking", "Trailer", eng::kFreezeAll},  // the car itself is someone else's to free
      {"plain_none", "Car", eng::kConstraintNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    MechanicsWorld w(c.scene);
    eng::RigidBody& car = w.Body("Car");
    ASSERT_TRUE(w.DriveUntil(car, {0, 0, 4}, [&] { return car.constraints == eng::kFreezeAll; }));
    double t0 = w.Now();
    w.RunUntil(t0, 2 - 3 * kHalfFrame);
    EXPECT_EQ(w.Body(c.released).constraints, eng::kFreezeAll);
    w.Frame();
    EXPECT_EQ(w.Body(c.released).constraints, eng::kConstraintNone);
    EXPECT_EQ(car.constraints, c.carAfter);
    EXPECT_EQ(w.world().FindAny("Point1"), nullptr);
    EXPECT_TRUE(w.Obj("Point2").activeInHierarchy());
  }
}

// The lift point pins only X, fires once, and the lift starts 0.5 s later and
// carries the car up; the unfreeze point at the top frees it, once.
TEST(MechanicsLift, PinsXOnlyFiresOnceAndTheLiftCarriesTheCar) {
  MechanicsWorld w("lift");
  eng::RigidBody& car = w.Body("Car");
  eng::Object& freeze = w.Obj("DeckBay");
  eng::Object& unfreeze = w.Obj("UnfreezePoint");
  eng::Animation& lifter = w.Anim("Deck");
  ASSERT_TRUE(w.DriveUntil(car, {0, 0, 2}, [&] { return car.constraints != 0; }));
  EXPECT_EQ(car.constraints, eng::kFreezePositionX);
  EXPECT_FALSE(freeze.Get<eng::BoxCollider>()->enabled());
  EXPECT_EQ(MechanicsWorld::Count(w.Log(), "Player a gya"), 1);
  double t0 = w.Now();

  // Pushed sideways and on: X stays, Z moves; the lift waits 0.5 s.
  eng::Vec3 p0 = car.object().position();
  for (;;) {
    car.SetVelocity({3, 0, 0.6f});
    w.Frame();
    if (w.Now() - t0 >= 0.5 - kHalfFrame) break;
    EXPECT_FALSE(lifter.enabled());
  }
  eng::Vec3 p1 = car.object().position();
  EXPECT_NEAR(p1.x, p0.x, 1e-3f);
  EXPECT_GT(p1.z, p0.z + 0.1f);
  EXPECT_NEAR(w.Now() - t0, 0.5, 1e-4);
  EXPECT_TRUE(lifter.enabled());
  EXPECT_TRUE(lifter.isPlaying);

  // A second pass through the volume changes nothing.
  w.world().SendContact(eng::World::Contact::TriggerEnter, freeze, car.object());
  EXPECT_EQ(MechanicsWorld::Count(w.Log(), "Player a gya"), 0);

  w.RunUntil(t0, 6);
  EXPECT_GT(car.object().position().y, 2.8f) << "the lift carries the car up";
  EXPECT_EQ(car.constraints, eng::kFreezePositionX);

  // Off the lift onto the tower: the unfreeze point frees it, once.
  ASSERT_TRUE(w.DriveUntil(car, {0, 0, 3}, [&] { return car.constraints == 0; }));
  EXPECT_FALSE(unfreeze.Get<eng::BoxCollider>()->enabled());
  EXPECT_EQ(MechanicsWorld::Count(w.Log(), "Player a gya"), 1);
  car.SetConstraints(eng::kFreezeAll);
  w.world().SendContact(eng::World::Contact::TriggerEnter, unfreeze, car.object());
  EXPECT_EQ(car.constraints, eng::kFreezeAll);
}

}  // namespace
