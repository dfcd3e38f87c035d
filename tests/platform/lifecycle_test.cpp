#include <gtest/gtest.h>

#include "app/game.h"
#include "platform/engine/world.h"
#include "support/fixtures.h"

TEST(Smoke, BuildsAWorld) {
  testing_support::WorldHarness h;
  EXPECT_EQ(h.world().activeScene(), -1);
}
