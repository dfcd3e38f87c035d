// The intro camera of the two modes that have one: level all the way (no
// slanted horizon) and above the ground.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/components.h"
#include "platform/engine/world.h"
#include "support/fixtures.h"

namespace {

TEST(IntroCamera, StaysLevelAndAboveTheGround) {
  for (int scene : {2, 3}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    testing_support::WorldHarness h;
    h.Run("pref CarSelect 1\nset MainMenu.LevelNo 1\nscene " + std::to_string(scene) + "\nstep");
    eng::Object* rig = h.world().FindWithTag("cutscene");
    ASSERT_TRUE(rig);
    eng::Object* lens = nullptr;
    for (eng::Object* c : rig->children())
      if (c->Get<eng::Camera>()) lens = c;
    if (!lens && rig->Get<eng::Camera>()) lens = rig;
    ASSERT_TRUE(lens);
    for (int k = 0; k < 9; ++k) {
      h.Run("wait 0.5");
      if (!rig->activeInHierarchy()) break;
      const eng::Vec3 right = lens->rotation() * eng::Vec3{1, 0, 0};
      EXPECT_NEAR(right.y, 0, 1e-3) << "rolled at " << (k + 1) * 0.5 << " s";
      EXPECT_GT(lens->position().y, 2.0f) << "at " << (k + 1) * 0.5 << " s";
    }
  }
}

}  // namespace
