// The intro camera of the two modes that have one: level all the way (no
// slanted horizon), above the ground, and over the level being played
// although the levels stand far apart in one scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/engine/components.h"
#include "platform/engine/world.h"
#include "support/fixtures.h"

namespace {

TEST(IntroCamera, StaysLevelAboveTheGroundAndOverItsLevel) {
  for (auto [scene, level] : {std::pair{2, 1}, {2, 9}, {3, 1}, {3, 14}}) {
    SCOPED_TRACE("scene " + std::to_string(scene) + " level " + std::to_string(level));
    testing_support::WorldHarness h;
    h.Run("pref CarSelect 1\nset MainMenu.LevelNo " + std::to_string(level) + "\nscene " + std::to_string(scene) +
          "\nstep");
    char name[16];
    std::snprintf(name, sizeof name, "Level%02d", level);
    eng::Object* lvl = h.world().Find(name);
    ASSERT_TRUE(lvl);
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
      const eng::Vec3 off = lens->position() - lvl->position();
      EXPECT_LT(std::hypot(off.x, off.z), 30.0f) << "away from its level at " << (k + 1) * 0.5 << " s";
    }
  }
}

}  // namespace
