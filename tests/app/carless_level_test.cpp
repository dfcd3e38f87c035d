// A level started straight from the command line or a script on a save where
// no car was ever chosen runs carless, as the game has it, and says so once
// on standard error; nothing else it prints changes.
#include <gtest/gtest.h>

#include "support/fixtures.h"

using testing_support::RunParking;
using testing_support::RunScript;
using testing_support::TempDir;

namespace {
const std::string kLine =
    "parking: this level has no car: \"CarSelect\" is 0; choose a car through the menu, or run `pref CarSelect 1` "
    "before the level starts\n";
}

TEST(CommandLine, ALevelStartedWithNoCarChosenSaysHowToChooseOne) {
  TempDir save;
  auto r = RunParking({"--headless", "--data-dir", save.path(), "--scene", "2", "--exec", "-"}, "step 2\necho ok\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ok\n");
  EXPECT_EQ(r.err, kLine);
  // A script's `scene`: once per level start, and not once a car is chosen.
  TempDir fresh;
  r = RunScript("scene 2\nscene 1\npref CarSelect 1\nscene 2\nstep 2\n", fresh.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kLine);
}
