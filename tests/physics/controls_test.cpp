// On-screen controls, input merging and drift handling.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/physics_support.h"

using physics_test::SceneHarness;

TEST(VehicleControls, OnScreenControlsFillTheOneControlState) {
  SceneHarness h;
  auto& w = h.w();
  auto& canvas = w.CreateObject("Controls");
  auto& buttons = w.CreateObject("Buttons", &canvas);
  auto& wheelGroup = w.CreateObject("Wheel", &canvas);
  auto& stickGroup = w.CreateObject("Stick", &canvas);
  auto& mc = w.AddComponent<eng::MobileControls>(canvas);
  mc.touchButtons = &buttons;
  mc.steeringWheel = &wheelGroup;
  mc.joystick = &stickGroup;
  // Each control sits in the group for its scheme, so switching the scheme decides which of them
  // feed the merged state. The role text is what ties a button to an input.
  auto button = [&](const char* role) -> eng::ControlButton& {
    auto& b = w.AddComponent<eng::ControlButton>(w.CreateObject(role, &buttons));
    b.role = role;
    return b;
  };
  auto& gas = button("throttle");
  auto& left = button("left");
  auto& hand = button("handbrake");
  auto& wheel = w.AddComponent<eng::SteeringWheel>(wheelGroup);
  auto& stick = w.AddComponent<eng::Joystick>(stickGroup);
  h.Frames(1);  // scheme 0 shows the buttons only
  EXPECT_TRUE(buttons.activeInHierarchy());
  EXPECT_FALSE(wheelGroup.activeInHierarchy());

  gas.pressed = left.pressed = hand.pressed = true;
  // Left gives -1 and the console +0.5, so steer comes out at -0.5. Brake has no finger on it and
  // takes the console's 0.4 as it is.
  h.Run("drive 0 0.4 0.5");  // the console adds to what the fingers do
  h.Frames(1);
  auto& c = eng::Controls(w);
  EXPECT_EQ(c.throttle, 1);
  EXPECT_FLOAT_EQ(c.brake, 0.4f);
  EXPECT_FLOAT_EQ(c.steer, -0.5f);
  EXPECT_TRUE(c.handbrake);

  // The console slot keeps its values between frames, so it is zeroed first. Otherwise 0.4 brake
  // and 0.5 steer would mix into the wheel readings below.
  h.Run("drive 0 0 0\ncall MobileControls.SelectScheme 2");
  h.Frames(1);
  EXPECT_EQ(c.throttle, 0);  // hidden buttons count for nothing
  wheel.BeginDrag();
  wheel.DragBy(225);
  h.Frames(1);
  EXPECT_FLOAT_EQ(c.steer, 0.5f);
  wheel.EndDrag();  // back to the middle at returnSpeed
  h.Frames(6);
  // Release turns the wheel back 12 degrees a frame: after 6 frames 225 - 72 = 153 are left. That
  // takes 13 more frames, so the next 20 are enough and must end on exactly 0, without overshoot.
  EXPECT_NEAR(wheel.angle, 225 - 720.0f * 6 / 60, 1e-3);
  h.Frames(20);
  EXPECT_EQ(wheel.angle, 0);
  EXPECT_EQ(c.steer, 0);

  mc.SelectScheme(3);
  stick.x = 0.25f;
  // A stick pulled back is brake: y of -0.8 gives brake 0.8 and no throttle.
  stick.y = -0.8f;
  h.Frames(1);
  EXPECT_FLOAT_EQ(c.steer, 0.25f);
  EXPECT_FLOAT_EQ(c.brake, 0.8f);
  EXPECT_EQ(c.throttle, 0);

  mc.tiltSteer = -0.6f;
  mc.SelectScheme(1);
  h.Frames(1);
  EXPECT_FLOAT_EQ(c.steer, -0.6f);
  EXPECT_EQ(h.Get("MobileControls.scheme"), "1");
}

TEST(VehicleControls, ADriftCarsRearLetsGoUnderHandbrakeAndThrottle) {
  // The same run-up and the same inputs; only the drift handling differs.
  auto slide = [](bool drift) {
    SceneHarness h;
    h.Run("scene 0");
    auto& car = h.Obj("Car");
    h.Car().drift = drift;
    car.SetPosition({0, 0.05f, -60});
    h.Drive(1, 0, 0);
    h.Frames(150);
    h.Drive(1, 0, 0.5f);
    // Drive writes throttle, brake and steer but not the handbrake, so that one is set in the
    // console's slot directly.
    eng::ControlState& s = eng::InputSlot(h.w(), eng::InputSource::Console);
    s.handbrake = true;
    h.Frames(45);
    // Slip: the angle between where the car points and where it goes.
    eng::Vec3 v = car.Get<eng::RigidBody>()->velocity;
    eng::Vec3 f = car.forward();
    // Both vectors are flattened to the ground plane so that pitch and bounce don't count as slip.
    // The clamp keeps acos from returning NaN when rounding pushes the cosine just past 1.
    float cosA = eng::Dot(eng::Normalized(eng::Vec3{v.x, 0, v.z}), eng::Normalized(eng::Vec3{f.x, 0, f.z}));
    return std::acos(std::clamp(cosA, -1.0f, 1.0f)) * eng::kRad2Deg;
  };
  float grip = slide(false), drift = slide(true);
  EXPECT_GT(drift, grip + 10) << "grip " << grip << "°, drift " << drift << "°";
  EXPECT_GT(drift, 15);
}
