// The rival race read as a race, in the real rival parking scene: the rival
// drives up its lane into a bay of its own and stops there, its time is its
// first entry, the HUD says who is ahead and the complete panel who parked
// first; the level is still won and lost as before.
#include "race/race_result.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

std::string Get(testing_support::WorldHarness& h, const std::string& what) {
  std::string s = h.Run("get " + what);
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

std::string ResultText(testing_support::WorldHarness& h) {
  eng::Object* o = h.world().FindAny("RaceResultText");
  return o && o->Get<eng::Text>() ? o->Get<eng::Text>()->text : "none";
}

TEST(RaceResult, OutcomeSaysWhoParkedFirstAndByHowMuch) {
  struct Case {
    double player, rival;
    const char* want;
  } cases[] = {
      {12.0, 15.25, "YOU PARKED FIRST, BY 3.2 s"},
      {20.8, 4.65, "RIVAL PARKED FIRST, BY 16.1 s"},
      {9.0, -1, "YOU PARKED FIRST!"},  // the rival never got in
  };
  for (const Case& c : cases) EXPECT_EQ(RaceOutcome(c.player, c.rival), c.want) << c.player << " " << c.rival;
}

TEST(RaceResult, TheRivalParksInItsOwnBayAndThePanelSaysWhoWon) {
  for (int level : {1, 9}) {
    SCOPED_TRACE(level);
    testing_support::WorldHarness h;
    h.prefs.SetInt("CarSelect", 1);
    h.prefs.SetInt("RivalSelection", 2);
    h.Run("set MainMenu.LevelNo " + std::to_string(level) + "\nscene 6\nwait 1");
    EXPECT_EQ(Get(h, "RaceResult.lead.text"), "YOU LEAD") << "at the start, both at their starts";
    eng::Object* bay = h.world().Find("RivalBay");
    ASSERT_TRUE(bay);
    EXPECT_TRUE(bay->tag().empty() || (bay->tag() != "Finish" && bay->tag() != "aifinish"))
        << "a finish tag would park the player's car";

    h.Run("wait 9");
    const std::string first = Get(h, "RaceResult.rivalTime");
    ASSERT_GT(std::stof(first), 0) << "the rival never entered its bay";
    EXPECT_EQ(Get(h, "RaceResult.lead.text").rfind("RIVAL PARKED", 0), 0u);
    // It stands in its bay against the stop, still pushing: its lane ends there.
    eng::Object* rival = h.world().Find("Rival2");
    ASSERT_TRUE(rival && rival->activeInHierarchy());
    const eng::Vec3 local = bay->rotation().Inverse() * (rival->position() - bay->position());
    EXPECT_LT(std::fabs(local.x), 1.0f);
    EXPECT_LT(std::fabs(local.z), 2.7f);
    EXPECT_LT(std::fabs(rival->Get<eng::CarController>()->speedKmh), 3.0f);
    h.Run("wait 2");
    EXPECT_EQ(Get(h, "RaceResult.rivalTime"), first) << "the time is its first entry";
    EXPECT_EQ(Get(h, "MultiplayerMode_Parking.failPanel.active"), "false") << "the rival's park loses nothing";

    // The player parks: the level completes as before, and the panel names the winner.
    h.Run("contact enter Finish\nwait 4.7");
    EXPECT_EQ(Get(h, "MultiplayerMode_Parking.completePanel.active"), "true");
    EXPECT_EQ(ResultText(h).rfind("RIVAL PARKED FIRST, BY ", 0), 0u);
  }
}

}  // namespace
