// The vehicle package on real Bullet: parking-speed manners, gears, controls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "physics/physics_support.h"

using physics_test::SceneHarness;

namespace {

// Largest frame-to-frame movement of the car over `frames`.
float MaxShake(SceneHarness& h, eng::Object& car, int frames) {
  float worst = 0;
  eng::Vec3 last = car.position();
  for (int i = 0; i < frames; ++i) {
    h.Frames(1);
    worst = std::max(worst, eng::Length(car.position() - last));
    last = car.position();
  }
  return worst;
}

}  // namespace

TEST(CarParkingSpeed, CreepsStopsDeadAndSitsStill) {
  SceneHarness h;
  h.Run("scene 0");
  auto& car = h.Obj("Car");
  auto& c = h.Car();
  h.Frames(90);
  EXPECT_EQ(c.wheelsOnGround, 4);
  float settled = MaxShake(h, car, 120);
  EXPECT_LT(settled, 2e-5f) << "shakes at rest";

  h.Drive(0.12f, 0, 0);  // a touch of throttle: walking pace
  h.Frames(180);
  EXPECT_GT(c.speedKmh, 1.5f);
  EXPECT_LT(c.speedKmh, 9.0f);
  EXPECT_EQ(c.gear, 0);

  h.Drive(0, 0, 0);  // let go: it stops within a car's length, no rolling on
  eng::Vec3 at = car.position();
  h.Frames(60);
  EXPECT_LT(std::fabs(c.speedKmh), 0.05f);
  EXPECT_LT(eng::Length(car.position() - at), 1.5f);
  eng::Vec3 stopped = car.position();
  float shake = MaxShake(h, car, 180);
  EXPECT_LT(shake, 2e-5f);
  EXPECT_LT(eng::Length(car.position() - stopped), 1e-3f) << "slides at rest";
  std::printf("rest shake %.2g m, after stopping %.2g m\n", settled, shake);
}

TEST(CarParkingSpeed, TurnsOnTheSpotsLength) {
  SceneHarness h;
  h.Run("scene 0");
  auto& car = h.Obj("Car");
  h.Frames(30);
  h.Drive(0.2f, 0, 1);
  float yaw0 = car.rotation().EulerDegrees().y;
  float turned = 0, lastYaw = yaw0;
  int frames = 0;
  while (turned < 180 && frames++ < 1200) {
    h.Frames(1);
    float y = car.rotation().EulerDegrees().y;
    float d = std::fmod(y - lastYaw + 540.0f, 360.0f) - 180.0f;
    turned += std::fabs(d);
    lastYaw = y;
  }
  // Half a circle at full lock: the turning circle is a few car lengths.
  EXPECT_GE(turned, 180);
  EXPECT_LT(std::fabs(car.position().x), 14.0f);
  EXPECT_GT(std::fabs(car.position().x), 6.0f);
}

TEST(CarController, ADisabledControllerDoesNotMove) {
  SceneHarness h;
  h.Run("scene 0");
  auto& car = h.Obj("Car");
  h.Car().SetEnabled(false);
  h.Drive(1, 0, 1);
  h.Frames(60);
  eng::Vec3 at = car.position();
  h.Frames(120);
  EXPECT_LT(eng::Length(car.position() - at), 1e-3f);
  EXPECT_EQ(h.Get("CarController.gear"), "0");
  EXPECT_EQ(h.Get("RigidBody.kinematic"), "false");
  EXPECT_EQ(h.Car().steerAngle, 0);
  h.Car().SetEnabled(true);  // and it goes once enabled
  h.Frames(60);
  EXPECT_GT(eng::Length(car.position() - at), 0.5f);
}
