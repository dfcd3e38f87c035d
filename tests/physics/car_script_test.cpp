// A whole drive through the console, in process and in the real binary.
#include <gtest/gtest.h>

#include <cstdlib>

#include "parking_paths.h"
#include "physics/physics_support.h"

namespace {

// Accelerates through a shift, brakes to a stop, reverses (the automatic box
// engages reverse on a held brake at a standstill), brakes, and parks.
const char* const kDrive = R"(scene 0
wait 1
expect get CarController.speedKmh == 0
drive 1 0 0
wait 4
expect get CarController.gear >= 1
expect get CarController.speedKmh > 60
expect get CarController.rpm > 3000
drive 0 1 0
wait 1.45
expect get CarController.speedKmh < 3
expect get CarController.speedKmh > -3
wait 1
expect get CarController.gear == -1
expect get CarController.speedKmh < -5
drive 0 0.6 0
wait 4
drive 1 0 0
wait 0.4
drive 0 0 0
wait 2
expect get CarController.speedKmh == 0
expect get CarController.gear == -1
drive 2 0 0
)";

}  // namespace

TEST(CarScript, DrivesShiftsBrakesReversesAndParksInTheBay) {
  physics_test::SceneHarness h;
  h.Run("scene 0");
  auto& onBay = h.Record(h.Obj("Bay"));
  // The scene is loaded above so the bay can be watched; the last line is the binary's error check.
  std::string script = kDrive;
  script = script.substr(script.find('\n') + 1);
  script = script.substr(0, script.rfind("drive 2 0 0"));
  h.Run(script);
  auto at = h.Obj("Car").position();
  EXPECT_LT(std::fabs(at.x), 1.0f);
  EXPECT_NEAR(at.z, 23, 2.75f);  // within the bay
  // Through the bay on the way out, back into it, and still in it.
  EXPECT_EQ(onBay.Count("enter:Car"), 2);
  EXPECT_EQ(onBay.Count("exit:Car"), 1);
  EXPECT_EQ(onBay.events.back().rfind("tstay:", 0), 0u);
}

TEST(CarScript, TheBinaryDrivesTheSameScript) {
  testing_support::TempDir save;
  setenv("PARKING_DATA", PARKING_TESTS_DIR "/data/physics", 1);
  auto r = testing_support::RunScript(kDrive, save.path());
  unsetenv("PARKING_DATA");
  // Every expect held; the bad `drive` of the last line fails the script with its reason.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(":24: drive 2 0 0: throttle is a number from 0 to 1, not '2'"), std::string::npos) << r.err;
}
