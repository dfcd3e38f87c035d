// A level off screen: with the app in the background (or the window out of
// focus) no frame of it runs, and back on screen it shows its pause panel.
#include <gtest/gtest.h>

#include <string>

#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

float Elapsed(WorldHarness& h) { return std::stof(h.Run("get LevelClock.elapsed")); }

eng::Object* Car(WorldHarness& h) {
  for (auto& o : h.world().objects())
    if (o->name() == "Car1" && o->activeInHierarchy()) return o.get();
  return nullptr;
}

TEST(AwayPause, ALevelStandsStillOffScreenAndIsPausedOnReturn) {
  WorldHarness h;
  h.Run("pref CarSelect 1\nset MainMenu.LevelNo 3\nscene 2\nstep\nwait 5.1\ndrive 1 0 0\nwait 1");
  // The SDK hands the event over at the start of a frame: from the next one on, nothing runs.
  h.Run("app-state background\nstep 2");
  eng::Object* car = Car(h);
  ASSERT_NE(car, nullptr);
  const float clock = Elapsed(h);
  const eng::Vec3 at = car->position();
  const double gameTime = h.world().time().time;
  ASSERT_GT(clock, 0.5f);

  h.Run("step 90");
  EXPECT_EQ(Elapsed(h), clock) << "the clock ran off screen";
  EXPECT_EQ(car->position(), at) << "the car moved off screen";
  EXPECT_LT(h.world().time().time - gameTime, 0.1) << "the level's frames ran off screen";
  EXPECT_EQ(h.Run("active PausePanel"), "0\n") << "paused before the player is back";

  h.Run("app-state foreground\nstep 2");
  EXPECT_EQ(h.Run("active PausePanel"), "1\n") << "no pause on return";
  h.Run("step 30");
  EXPECT_NEAR(Elapsed(h), clock, 0.05f) << "the clock ran under the pause panel";

  h.Run("press EasyParking.Resume\nwait 1");
  EXPECT_GT(Elapsed(h), clock + 0.5f);
  const eng::Vec3 moved = car->position() - at;
  EXPECT_GT(moved.x * moved.x + moved.z * moved.z, 0.01f) << "the car does not drive on after resuming";
}

TEST(AwayPause, TheMenuRunsOnAndIsNotPaused) {
  WorldHarness h;
  h.Run("scene 1\nstep 5");
  const double t = h.world().time().time;
  h.Run("app-state background\nstep 30\napp-state foreground\nstep 2");
  EXPECT_GT(h.world().time().time - t, 0.5) << "the menu stopped off screen";
  EXPECT_EQ(h.Run("active MainMenu.MenuPnl"), "1\n");
}

}  // namespace
