// What a drive earns on the shipped levels, with the real car and physics:
// where a solid finish leaves the car, and what is kept of a failed level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/components.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

std::string Line(WorldHarness& h, const std::string& cmd) {
  std::string out = h.Run(cmd);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

eng::Object* ActiveCar(eng::World& w) {
  for (eng::Object* o : w.FindAllWithTag("Player"))
    if (auto* c = o->Get<eng::CarController>(); c && c->isActiveAndEnabled()) return o;
  return nullptr;
}

eng::Object* ActiveSpot(eng::World& w) {
  for (eng::Object* o : w.FindAllWithTag("Finish"))
    if (o->Get<eng::GroundMarking>()) return o;
  return nullptr;
}

// The car's four corners, in the bay's frame, all inside its painted lines
// (give or take the width of a line and a slightly crooked park).
constexpr float kSlack = 0.25f;
bool WithinLines(const eng::Object& car, const eng::Object& bay, std::string& why) {
  const auto* box = car.Get<eng::BoxCollider>();
  const auto* mark = bay.Get<eng::GroundMarking>();
  if (!box || !mark) return false;
  for (float sx : {-0.5f, 0.5f})
    for (float sz : {-0.5f, 0.5f}) {
      const eng::Vec3 corner = car.TransformPoint(box->center + eng::Vec3{sx * box->size.x, 0, sz * box->size.z});
      const eng::Vec3 in = bay.rotation().Inverse() * (corner - bay.position());
      if (std::fabs(in.x) > mark->width / 2 + kSlack || std::fabs(in.z) > mark->depth / 2 + kSlack) {
        why = "a corner at " + std::to_string(in.x) + ", " + std::to_string(in.z) + " in the bay";
        return false;
      }
    }
  return true;
}

// A solid finish parks the car by its body's touch, 0.3 or 0.5 s later: the
// car's sensors, triggers that ride it, reach the buffer long before the car
// is in the bay and must not count as the car.
TEST(ParkOutcome, SolidFinishesParkTheCarInsideItsBay) {
  const struct {
    const char* mode;
    int scene, level;
    const char *controller, *handler;
  } cases[] = {{"easy", 2, 10, "EasyParking", "ParkingE"},
               {"crismis", 4, 8, "CrismisMode", "ParkingCrismis"},
               {"arcade", 5, 10, "ArcadeMode", "Arcadeparking"},
               {"rival", 6, 12, "MultiplayerMode_Parking", "ParkingMultui"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.level));
    WorldHarness h;
    h.Run("pref CarSelect 1\npref RivalSelection 3\nset MainMenu.LevelNo " + std::to_string(c.level) + "\nscene " +
          std::to_string(c.scene) + "\nwait 5.5\nbot 120\nwait 1");
    EXPECT_EQ(Line(h, std::string("get ") + c.controller + ".checkcf"), "false") << "not parked";
    EXPECT_EQ(Line(h, std::string("get ") + c.handler + ".Parked"), "false") << "parked by a trigger, not the buffer";
    eng::Object* car = ActiveCar(h.world());
    eng::Object* bay = ActiveSpot(h.world());
    ASSERT_TRUE(car && bay);
    std::string why;
    EXPECT_TRUE(WithinLines(*car, *bay, why)) << why;
  }
}

// The platform's channel is harbour water: a car that turns off the deck onto
// it, instead of stopping there to ride, is lost in it; the autopilot, riding
// the deck over the same water, parks (the level check).
TEST(ParkOutcome, TurningOffThePlatformsDeckEndsInTheHarbour) {
  const struct {
    int level;
    const char* ahead;  // seconds of throttle that bring the car onto the deck
  } cases[] = {{11, "2.5"}, {12, "3.1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("fun " + std::to_string(c.level));
    WorldHarness h;
    h.Run("pref CarSelect 1\nset MainMenu.LevelNo " + std::to_string(c.level) + "\nscene 3\nwait 5.5\nlog");
    h.Run(std::string("drive 0.5 0 0\nwait ") + c.ahead + "\ndrive 0.5 0 1\nwait 2\ndrive 0.5 0 0\nwait 4");
    EXPECT_NE(h.Run("log").find("fail.."), std::string::npos) << "the car did not go into the water";
    EXPECT_EQ(Line(h, "get FunParking.failPanel.active"), "true");
  }
}

// A car that stops on the platform's deck with nothing pressed rides it
// across: the deck carries it, not the tyres' grip (it was left behind, and
// with the channel's water in the way the level could not be finished).
TEST(ParkOutcome, TheDeckCarriesACarThatPressesNothing) {
  for (int level : {11, 12}) {
    SCOPED_TRACE("fun " + std::to_string(level));
    WorldHarness h;
    h.Run("pref CarSelect 1\nset MainMenu.LevelNo " + std::to_string(level) +
          "\nscene 3\nwait 5.5\ndrive 0.5 0 0\nwait 2.5\ndrive 0 0 0");
    const float before = h.world().FindWithTag("Player")->position().x;
    h.Run("wait 10");
    EXPECT_GT(h.world().FindWithTag("Player")->position().x - before, 11.0f);
    EXPECT_EQ(Line(h, "get FunParking.failPanel.active"), "false");
  }
}

}  // namespace
