// The mode table against the game it describes: each row's scene really runs
// the controller and car handler the row names, and the lookups find each row.
#include "progress/modes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/registry.h"
#include "support/fixtures.h"

namespace {

TEST(Modes, EachRowsSceneRunsItsControllerAndHandler) {
  for (const progress::ModeInfo& m : progress::kModes) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(&progress::Info(m.mode), &m);
    EXPECT_EQ(progress::ModeNamed(m.name), &m);
    if (m.number) { EXPECT_EQ(progress::ModeNumbered(m.number), &m); }
    testing_support::WorldHarness h;
    // Drift is the driving scene's other route.
    const std::string route = m.mode == progress::Mode::Drift ? "set DrivingScene.route 1\n" : "";
    h.Run(route + "scene " + std::to_string(m.scene) + "\nstep");
    const eng::TypeInfo* controller = h.world().registry().Find(m.controller);
    const eng::TypeInfo* handler = h.world().registry().Find(m.handler);
    ASSERT_TRUE(controller && handler);
    EXPECT_NE(h.world().LiveInstance(*controller), nullptr);
    EXPECT_NE(h.world().LiveInstance(*handler), nullptr);
    EXPECT_EQ(h.Run(std::string("get ") + m.controller + ".check"), "false\n");
  }
}

TEST(Modes, LookupsRefuseWhatIsNoMode) {
  EXPECT_EQ(progress::ModeNumbered(progress::kModeQuiz), nullptr);
  EXPECT_EQ(progress::ModeNumbered(0), nullptr);
  EXPECT_EQ(progress::ModeNumbered(7), nullptr);
  EXPECT_EQ(progress::ModeNamed(""), nullptr);
  EXPECT_EQ(progress::ModeNamed("easy"), nullptr);  // the key prefixes are case-sensitive
  // The counters the menu's total adds up: every mode but drift has one.
  EXPECT_STREQ(progress::Info(progress::Mode::Multi).completionKey, "multiComplete");
  EXPECT_EQ(progress::Info(progress::Mode::Drift).completionKey, nullptr);
}

}  // namespace
