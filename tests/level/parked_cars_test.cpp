// Parked cars are obstacles: driving into one in a real level costs a chance
// in every parking mode, as a barrier does.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/components.h"
#include "platform/engine/world.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

// One level to try: `mode` only labels a failure, `scene` and `level` choose what is loaded, and
// `handler` names the console type whose `count` holds the chances left.
struct Case {
  const char* mode;
  int scene;
  const char* handler;
  int level;
};

const Case kCases[] = {
    {"Easy", 2, "ParkingE", 1},        {"Easy", 2, "ParkingE", 9},          {"Fun", 3, "ParkingF", 2},
    {"Fun", 3, "ParkingF", 14},        {"Crismis", 4, "ParkingCrismis", 2}, {"Crismis", 4, "ParkingCrismis", 7},
    {"Arcade", 5, "Arcadeparking", 3}, {"Arcade", 5, "Arcadeparking", 12},  {"Rival", 6, "ParkingMultui", 3},
    {"Rival", 6, "ParkingMultui", 6},
};

std::string Get(WorldHarness& h, const std::string& what) {
  // Console output can end in a newline; one is dropped so that a value compares equal to plain
  // text such as "3".
  std::string out = h.Run("get " + what);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The level's standing cars: solid car models that are nobody's to drive.
std::vector<eng::Object*> ParkedCars(eng::World& w) {
  std::vector<eng::Object*> out;
  for (const auto& sp : w.objects()) {
    eng::Object& o = *sp;
    auto* mr = o.Get<eng::MeshRenderer>();
    if (o.activeInHierarchy() && mr && mr->mesh == "car" && o.Get<eng::BoxCollider>() && !o.Get<eng::RigidBody>() &&
        !o.CompareTag("Player"))
      out.push_back(&o);
  }
  return out;
}

TEST(ParkedCars, HittingOneCostsAChanceInEveryParkingMode) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.mode) + " level " + std::to_string(c.level));
    // A new world for each case, so a chance lost in one level cannot show up in the next.
    WorldHarness h;
    h.Run("pref CarSelect 1\nset MainMenu.LevelNo " + std::to_string(c.level) + "\nscene " + std::to_string(c.scene) +
          "\nstep\n" + (c.scene <= 3 ? "wait 5.1\n" : "wait 0.5\n"));
    eng::World& w = h.world();
    eng::Object* car = w.FindWithTag("Player");
    ASSERT_TRUE(car);
    auto parked = ParkedCars(w);
    ASSERT_FALSE(parked.empty()) << "no parked car to try";
    // Come at the first one along its length from whichever end is clear.
    eng::Object* target = parked.front();
    const eng::Vec3 at = target->position();
    const eng::Vec3 along = target->rotation() * eng::Vec3{0, 0, 1};
    // No null check is needed: ParkedCars admits only objects with a BoxCollider.
    const float half = target->Get<eng::BoxCollider>()->size.z / 2;
    eng::Vec3 from{};
    bool clear = false;
    for (float side : {1.0f, -1.0f}) {
      // Starts 3 m beyond the car's end: with a 4 m long collider, half is 2 and the start is 5 m
      // from its centre.
      from = at + along * (side * (half + 3.0f));
      clear = true;
      for (eng::Object* o : parked)
        if (o != target && std::hypot(o->position().x - from.x, o->position().z - from.z) < 2.5f) clear = false;
      if (clear) break;
    }
    ASSERT_TRUE(clear);
    const eng::Vec3 dir = at - from;
    // Keeps the player's own height, as from.y comes from the parked car.
    car->SetPosition({from.x, car->position().y, from.z});
    // Yaw 0 faces +z, so atan2 takes x first: a dir of (1, 0, 0) gives 90 degrees.
    car->SetRotation(eng::Quat::Euler({0, std::atan2(dir.x, dir.z) * 57.29578f, 0}));
    const std::string before = Get(h, std::string(c.handler) + ".count");
    ASSERT_EQ(before, "3");
    h.Run("drive 0.6 0 0");
    // Stops at the first change of the count, so that staying in contact has no further frames to
    // cost a second chance. Without a hit it gives up after 240 frames and the check below fails.
    for (int f = 0; f < 240 && Get(h, std::string(c.handler) + ".count") == before; ++f) h.Frames(1);
    h.Run("drive 0 0 0");
    EXPECT_EQ(Get(h, std::string(c.handler) + ".count"), "2")
        << "ran into " << target->name() << " tagged " << target->tag();
  }
}

}  // namespace
