// What the car gives back on the shipped Easy level 1: its sounds follow the
// driving, and a hit is seen (counter, camera, cone) as well as counted.
#include "car/car_feedback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/components.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

std::string Line(WorldHarness& h, const std::string& cmd) {
  std::string out = h.Run(cmd);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void StartEasy1(WorldHarness& h) { h.Run("pref CarSelect 1\nset MainMenu.LevelNo 1\nscene 2\nstep\nwait 5.1"); }

TEST(CarFeedback, SoundsFollowTheDriving) {
  WorldHarness h;
  StartEasy1(h);
  h.Run("wait 0.5");
  const float idle = std::stof(Line(h, "get CarFeedback.engine.pitch"));
  EXPECT_EQ(Line(h, "get CarFeedback.engine.playing"), "true");
  const int clicks = std::stoi(Line(h, "get CarFeedback.gearClick.plays"));
  h.Run("drive 1 0 0\nwait 1.5");
  EXPECT_GT(std::stof(Line(h, "get CarFeedback.engine.pitch")), idle * 1.3f) << "revs up";
  EXPECT_GT(std::stof(Line(h, "get CarFeedback.engine.volume")), 0.9f) << "full throttle is loud";
  EXPECT_EQ(Line(h, "get CarFeedback.squealing"), "false") << "straight ahead";
  h.Run("drive 1 0 1\nwait 0.5");
  EXPECT_EQ(Line(h, "get CarFeedback.squealing"), "true") << "a hard turn at speed";
  EXPECT_EQ(Line(h, "get CarFeedback.squeal.enabled"), "true");
  EXPECT_EQ(Line(h, "get CarFeedback.beeping"), "false");
  h.Run("drive 0 1 0\nwait 4");  // stop, then the brake backs the car up
  EXPECT_EQ(Line(h, "get EasyParking.Car1.gear"), "-1");
  EXPECT_EQ(Line(h, "get CarFeedback.beeping"), "true");
  EXPECT_EQ(Line(h, "get CarFeedback.reverseBeep.enabled"), "true");
  EXPECT_GT(std::stoi(Line(h, "get CarFeedback.gearClick.plays")), clicks) << "gear changes click";
  h.Run("drive 0 0 0\nwait 2");
  EXPECT_EQ(Line(h, "get CarFeedback.squealing"), "false");
  // The level's sound switch quiets the car as well as the music.
  h.Run("call EasyParking.MusicOn\nstep");
  EXPECT_EQ(Line(h, "get CarFeedback.engine.enabled"), "false");
  h.Run("call EasyParking.MusicOff\nstep");
  EXPECT_EQ(Line(h, "get CarFeedback.engine.enabled"), "true");
}

// Two runs of the same frames, one with a hit (one after the other: the
// chances are process-wide).
TEST(CarFeedback, AHitIsSeen) {
  std::string calmColor, calmFlash;
  eng::Vec3 calmView;
  {
    WorldHarness calm;
    StartEasy1(calm);
    calm.Run("step");
    calmColor = Line(calm, "get EasyParking.chance.color");
    calmFlash = Line(calm, "get HitFlash.flashing");
    calmView = calm.world().Find("Main Camera")->position();
  }
  WorldHarness hit;
  StartEasy1(hit);
  hit.Run("contact begin Hurdle\nstep");
  EXPECT_EQ(calmFlash, "false");
  EXPECT_EQ(Line(hit, "get HitFlash.flashing"), "true") << "the chances counter flashes";
  EXPECT_NE(Line(hit, "get EasyParking.chance.color"), calmColor);
  const eng::Vec3 view = hit.world().Find("Main Camera")->position();
  EXPECT_GT(eng::Length(view - calmView), 0.01f) << "the view shakes";
  hit.Run("wait-real 0.7\nwait 0.5");
  EXPECT_EQ(Line(hit, "get HitFlash.flashing"), "false");
  EXPECT_EQ(Line(hit, "get EasyParking.chance.color"), calmColor);
}

TEST(CarFeedback, AStruckConeWobblesInPlace) {
  WorldHarness h;
  StartEasy1(h);
  eng::Object* car = h.world().Find("Car1");
  eng::Object* cone = nullptr;
  for (eng::Object* o : h.world().FindAllWithTag("Hurdle"))
    if (auto* mr = o->Get<eng::MeshRenderer>(); mr && mr->mesh == "cone" && !cone) cone = o;
  ASSERT_TRUE(car && cone);
  const eng::Vec3 at = cone->position();
  car->SetPosition({at.x, car->position().y, at.z - 3.2f});
  car->SetRotation(eng::Quat::Euler({0, 0, 0}));
  auto& in = eng::InputSlot(h.world(), eng::InputSource::Console);
  const eng::Quat rest = cone->rotation();
  float most = 0;
  for (int f = 0; f < 240; ++f) {
    // Nose into it, then back off and leave it be.
    in.throttle = Line(h, "get ParkingE.count") == "3" ? 0.5f : 0.0f;
    in.brake = in.throttle > 0 ? 0.0f : 1.0f;
    h.Frames(1);
    // What is drawn for the cone: it, or the stand-in while it swings.
    for (eng::Object* o : h.world().FindAllWithTag("Untagged")) {
      if (o->name() != cone->name()) continue;
      const eng::Vec3 up = o->rotation() * eng::Vec3{0, 1, 0};
      most = std::max(most, std::acos(std::min(1.0f, up.y)) * 57.3f);
    }
    // The obstacle itself never moves.
    ASSERT_NEAR(eng::Length(cone->position() - at), 0, 1e-5f);
    ASSERT_NEAR((cone->rotation() * eng::Vec3{0, 1, 0}).y, (rest * eng::Vec3{0, 1, 0}).y, 1e-6f);
  }
  in = {};
  EXPECT_EQ(Line(h, "get ParkingE.count"), "2") << "one knock, one chance";
  EXPECT_EQ(Line(h, "get ParkingE.hit.plays"), "1") << "and one hit sound";
  EXPECT_GT(most, 4.0f) << "it is seen to tip";
  EXPECT_TRUE(cone->Get<eng::MeshRenderer>()->enabled()) << "and stands there again";
  for (eng::Object* o : h.world().FindAllWithTag("Untagged")) EXPECT_NE(o->name(), cone->name());
}

}  // namespace

// Pushing on a cone for seconds is one contact: one chance, one hit sound,
// though the 1.4 s hold switches the source off and on again meanwhile.
TEST(CarFeedback, ALongPushSoundsOnce) {
  WorldHarness h;
  StartEasy1(h);
  h.Run("drive 0.5 0 -0.45\nwait 2.5\ndrive 0.4 0 0\nwait 5");
  EXPECT_EQ(Line(h, "get ParkingE.count"), "2");
  EXPECT_EQ(Line(h, "get ParkingE.hit.plays"), "1");
}
