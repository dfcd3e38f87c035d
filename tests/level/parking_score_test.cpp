// The parking rating on the shipped Easy level 1 with the real car and
// physics: the car is set on a line into the bay and held at a speed.
#include "level/parking_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/game.h"
#include "menu/level_tiles.h"
#include "platform/engine/components.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

std::string Line(WorldHarness& h, const std::string& cmd) {
  std::string out = h.Run(cmd);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void StartEasy1(WorldHarness& h) { h.Run("pref CarSelect 1\nset MainMenu.LevelNo 1\nscene 2\nstep\nwait 5.1"); }

// Puts the car `run` metres before the bay on a line that ends `lateral` off
// its centre line, `yawDeg` off its axis, then holds `speed` m/s into the bay
// (a plain cruise control on the console's controls; `reverse` backs in on
// the brake pedal, as the automatic gearbox does) for up to `seconds`.
void Approach(WorldHarness& h, float lateral, float yawDeg, bool reverse, float speed, float run, float seconds = 12) {
  eng::Object* car = h.world().Find("Car1");
  eng::Object* spot = h.world().Find("ParkingSpot");
  ASSERT_TRUE(car && spot);
  const auto* mark = spot->Get<eng::GroundMarking>();
  ASSERT_TRUE(mark);
  const eng::Quat yaw = spot->rotation() * eng::Quat::Euler({0, yawDeg, 0});
  const eng::Vec3 travel = yaw * eng::Vec3{0, 0, 1};
  const eng::Vec3 arrive = spot->TransformPoint({lateral, 0, -0.3f});
  eng::Vec3 from = arrive - travel * run;
  from.y = car->position().y;
  car->SetPosition(from);
  car->SetRotation(reverse ? yaw * eng::Quat::Euler({0, 180, 0}) : yaw);
  if (auto* body = car->Get<eng::RigidBody>()) body->SetVelocity({0, 0, 0});
  h.Frames(1);
  auto* score = static_cast<ParkingScore*>(h.world().LiveInstance(*h.world().registry().Find<ParkingScore>()));
  ASSERT_TRUE(score);
  auto& in = eng::InputSlot(h.world(), eng::InputSource::Console);
  for (int f = 0; f < static_cast<int>(seconds * 60) && score->stars == 0; ++f) {
    const float v = eng::Dot(car->Get<eng::RigidBody>()->velocity, travel);
    const float go = std::clamp((speed - v) * 0.8f, 0.0f, 1.0f), stop = v > speed + 0.4f ? 0.5f : 0.0f;
    in.throttle = reverse ? stop : go;
    in.brake = reverse ? go : stop;
    in.steer = 0;
    h.Frames(1);
  }
  in = {};
}

struct Row {
  const char* what;
  float lateral, yawDeg;
  bool reverse;
  float speed;
  int stars;
};

TEST(ParkingScore, RatesHowTheCarCameIn) {
  const Row rows[] = {
      {"square and slow", 0, 0, false, 1.2f, 3},
      {"square and slow, reversing in", 0, 0, true, 1.2f, 3},
      {"a little crooked", 0, 10, false, 1.2f, 2},
      {"crooked and off centre", 0.8f, -14, false, 1.2f, 1},
      {"off to one side", 0.6f, 0, false, 1.2f, 2},
      {"brisk", 0, 0, false, 3.5f, 2},
      {"fast", 0, 0, false, 7, 1},
      {"crooked at 25 degrees", 0.4f, 25, false, 1.2f, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    WorldHarness h;
    StartEasy1(h);
    Approach(h, r.lateral, r.yawDeg, r.reverse, r.speed, 7);
    EXPECT_EQ(Line(h, "get ParkingScore.stars"), std::to_string(r.stars))
        << "angle " << Line(h, "get ParkingScore.angle") << " offset " << Line(h, "get ParkingScore.offset")
        << " speed " << Line(h, "get ParkingScore.speed");
    EXPECT_EQ(Line(h, "get EasyParking.checkcf"), "false");  // and it parked
  }
}

TEST(ParkingScore, FullThrottleRatesBelowTheAutopilot) {
  WorldHarness ram;
  StartEasy1(ram);
  ram.Run("drive 1 0 0\nwait 6");
  WorldHarness bot;
  StartEasy1(bot);
  bot.Run("bot 40");
  const int rammed = std::stoi(Line(ram, "get ParkingScore.stars"));
  const int parked = std::stoi(Line(bot, "get ParkingScore.stars"));
  EXPECT_EQ(rammed, 1);
  EXPECT_GT(parked, rammed);
  EXPECT_EQ(Line(ram, "get ParkingScore.Word.text"), "Parked");
  // The best rating is kept: a later, worse park does not lower it.
  EXPECT_EQ(Line(bot, "pref EasyStars1"), std::to_string(parked));
  bot.Run("scene 2\nstep\nwait 5.1\ndrive 1 0 0\nwait 6");
  EXPECT_EQ(Line(bot, "get ParkingScore.stars"), "1");
  EXPECT_EQ(Line(bot, "pref EasyStars1"), std::to_string(parked));
}

TEST(ParkingScore, NoseOnTheBaysFrontLineDoesNotPark) {
  WorldHarness h;
  StartEasy1(h);
  eng::Object* car = h.world().Find("Car1");
  eng::Object* spot = h.world().Find("ParkingSpot");
  ASSERT_TRUE(car && spot);
  const float depth = spot->Get<eng::GroundMarking>()->depth;
  const float half = car->Get<eng::BoxCollider>()->size.z / 2;
  eng::Vec3 at = spot->TransformPoint({0, 0, -depth / 2 + 0.3f - half});  // nose 30 cm over the line
  at.y = car->position().y;
  car->SetPosition(at);
  car->SetRotation(spot->rotation());
  h.Run("wait 2");
  EXPECT_EQ(Line(h, "get EasyParking.checkcf"), "true");  // still playing
  EXPECT_EQ(Line(h, "get ParkingScore.stars"), "0");
}

// Up the lift of Fun 10 from square in its chute: the ride up is the lift's,
// the drive onto its deck the car's own. Rammed on at full throttle it is
// rated on that speed (one star); rolled on gently and stopped as the deck's
// freeze point holds it, it stands in the bay painted on the deck (three).
TEST(ParkingScore, OnALiftTheCarsOwnSpeedOnTheDeckIsRated) {
  const struct {
    const char* what;
    float throttle;  // held, or 0: a gentle 1.2 m/s
    bool fast;
  } runs[] = {{"full throttle", 1, true}, {"rolled on", 0, false}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    WorldHarness h;
    h.Run("pref CarSelect 1\nset MainMenu.LevelNo 10\nscene 3\nstep\nwait 5.1");
    eng::Object* car = h.world().Find("Car1");
    eng::Object* lvl = h.world().Find("Level10");
    ASSERT_TRUE(car && lvl);
    eng::Vec3 at = lvl->TransformPoint({4.5f, 0, 8});  // 12 m before the deck
    at.y = car->position().y;
    car->SetPosition(at);
    car->SetRotation(lvl->rotation());
    auto& in = eng::InputSlot(h.world(), eng::InputSource::Console);
    const eng::Vec3 ahead = lvl->rotation() * eng::Vec3{0, 0, 1};
    for (int f = 0; f < 60 * 30 && Line(h, "get FunParking.checkcf") == "true"; ++f) {
      const float v = eng::Dot(car->Get<eng::RigidBody>()->velocity, ahead);
      const bool held = car->Get<eng::RigidBody>()->constraints != 0;
      in.throttle = run.fast ? run.throttle : held ? 0.0f : std::clamp((1.2f - v) * 0.8f, 0.0f, 1.0f);
      in.brake = !run.fast && ((held && v > 0.05f) || v > 1.6f) ? 1.0f : 0.0f;  // held at rest: no reverse
      h.Frames(1);
    }
    in = {};
    EXPECT_EQ(Line(h, "get FunParking.checkcf"), "false") << "not parked";
    const float speed = std::stof(Line(h, "get ParkingScore.speed"));
    if (run.fast) {
      EXPECT_GT(speed, 4.5f);
      EXPECT_EQ(Line(h, "get ParkingScore.stars"), "1");
    } else {
      EXPECT_LT(speed, 2.0f);
      EXPECT_EQ(Line(h, "get ParkingScore.stars"), "3")
          << "angle " << Line(h, "get ParkingScore.angle") << " offset " << Line(h, "get ParkingScore.offset");
    }
  }
}

// A level already lost keeps nothing: neither a rating nor a time, however the
// car then comes into the bay.
TEST(ParkingScore, AFailedLevelRecordsNothing) {
  WorldHarness h;
  StartEasy1(h);
  h.Run("contact begin Hurdle\ncontact begin Hurdle\ncontact begin Hurdle\nstep");
  ASSERT_EQ(Line(h, "get EasyParking.failPanel.active"), "true");
  Approach(h, 0, 0, false, 1.2f, 7, 8);
  h.Run("wait 1");
  EXPECT_EQ(Line(h, "get ParkingScore.stars"), "0");
  EXPECT_EQ(Line(h, "pref EasyStars1"), "0");
  EXPECT_EQ(Line(h, "pref EasyTime1"), "0");
}

// Across a drift bay sideways, through its middle at speed: the finish at the
// bay's inner end is never touched.
TEST(ParkingScore, SidewaysAcrossADriftBayDoesNotPark) {
  WorldHarness h;
  h.Run("pref CarSelect 1\npref Modesel 6\nset DrivingScene.route 1\nset MainMenu.drift_levelno 1\nscene 7\nstep 2");
  eng::Object* spot = nullptr;
  for (eng::Object* o : h.world().FindAllWithTag("Finish"))
    if (o->Get<eng::GroundMarking>()) spot = o;
  eng::Object* car = nullptr;
  for (eng::Object* o : h.world().FindAllWithTag("Player"))
    if (auto* c = o->Get<eng::CarController>(); c && c->isActiveAndEnabled()) car = o;
  ASSERT_TRUE(spot && car);
  eng::Vec3 at = spot->TransformPoint({-12, 0, 0});
  at.y = car->position().y;
  car->SetPosition(at);
  car->SetRotation(spot->rotation() * eng::Quat::Euler({0, 90, 0}));
  car->Get<eng::RigidBody>()->SetVelocity(car->rotation() * eng::Vec3{0, 0, 15});
  h.Run("drive 1 0 0\nwait 2.5\ndrive 0 1 0\nwait 1");
  EXPECT_EQ(Line(h, "get Drift_Mode.checkcf"), "true") << "parked crossing the bay";
  EXPECT_EQ(Line(h, "get ParkingScore.stars"), "0");
}

// The rating itself, where a par time is known.
TEST(ParkingScore, ThirdStarNeedsTheParTimeWhenThereIsOne) {
  const level::ParkMeasure careful{.angleDeg = 2, .offset = 0.1f, .speed = 1};
  EXPECT_EQ(level::StarsFor(careful, 40, 0), 3);  // no par: nothing to beat
  EXPECT_EQ(level::StarsFor(careful, 20, 30), 3);
  EXPECT_EQ(level::StarsFor(careful, 40, 30), 2);
  EXPECT_EQ(level::StarsFor({.angleDeg = 30, .offset = 0, .speed = 0}, 1, 30), 1);
}

}  // namespace

// A careful park is rated and kept by the real game across runs.
TEST(ParkingScoreStore, BestRatingSurvivesARestart) {
  testing_support::TempDir dir;
  auto first = testing_support::RunScript(
      "pref CarSelect 1\nset MainMenu.LevelNo 1\nscene 2\nwait 5.1\nbot 40\nexpect get ParkingScore.stars >= 2\n"
      "wait 5\nexpect get EasyParking.completePanel.active == true\n",
      dir.path());
  ASSERT_EQ(first.status, 0) << first.err;
  auto second = testing_support::RunScript("expect pref EasyStars1 >= 2\n", dir.path());
  EXPECT_EQ(second.status, 0) << second.err;
}

// After a failed level and a paid skip, the next level's intro shows the
// three chances the car is about to get, not the none it was left with.
TEST(LevelPanels, ChancesReadThreeDuringTheIntroAfterAPaidSkip) {
  WorldHarness h;
  StartEasy1(h);
  h.Run("pref Cash 1000\ncontact begin Hurdle\ncontact begin Hurdle\ncontact begin Hurdle\nstep");
  EXPECT_EQ(Line(h, "get EasyParking.failPanel.active"), "true");
  EXPECT_EQ(Line(h, "get EasyParking.chance.text"), "0");
  h.Run("press EasyParking.SkipLevelWithCoins\nstep\nstep\nstep");
  EXPECT_EQ(Line(h, "get MainMenu.LevelNo"), "2");
  EXPECT_EQ(Line(h, "get EasyParking.activecameras.active"), "true");  // the intro runs
  EXPECT_EQ(Line(h, "get EasyParking.chance.text"), "3");
  h.Run("wait 5.1");
  EXPECT_EQ(Line(h, "get EasyParking.chance.text"), "3");
}

// The level grid shows each level's state: a lock until it opens, nothing on
// the next one to play, and the best rating in stars on those done.
TEST(LevelPanels, TilesShowLockedOpenAndDoneWithTheirStars) {
  WorldHarness h;
  h.Run("scene 1\npref EasyComplete 2\npref EasyStars1 3\npref EasyStars2 1\ncall MainMenu.SelectMode 1\nstep\nstep");
  struct Tile {
    int level;
    const char* lock;
    const char* stars;
  } tiles[] = {
      {1, "false", "true"}, {2, "false", "true"}, {3, "false", "false"}, {4, "true", "false"}, {20, "true", "false"}};
  for (const Tile& t : tiles) {
    const std::string i = std::to_string(t.level - 1);
    EXPECT_EQ(Line(h, "get LevelTiles.locks[" + i + "].active"), t.lock) << "level " << t.level;
    EXPECT_EQ(Line(h, "get LevelTiles.stars[" + i + "].active"), t.stars) << "level " << t.level;
  }
  // Level 1 earned three stars, level 2 one of three.
  auto* grid = static_cast<LevelTiles*>(h.world().LiveInstance(*h.world().registry().Find<LevelTiles>()));
  ASSERT_TRUE(grid);
  ASSERT_GE(grid->starImages.size(), 6u);
  const char* want[] = {"star_full", "star_full", "star_full", "star_full", "star_empty", "star_empty"};
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(grid->starImages[k]->picture, want[k]) << k;
  // Each tile shows its own level from above, a picture that is shipped.
  ASSERT_EQ(grid->pictures.size(), 20u);
  EXPECT_EQ(grid->pictures[0]->picture, "pictures/levels/easy_01.png");
  EXPECT_EQ(grid->pictures[19]->picture, "pictures/levels/easy_20.png");
  for (auto& pic : grid->pictures)
    EXPECT_TRUE(std::filesystem::exists(app::DataDir() + "/" + pic->picture)) << pic->picture;
  h.Run("call MainMenu.SelectMode 4\nwait 0.6");
  EXPECT_EQ(grid->pictures[6]->picture, "pictures/levels/arcade_07.png");
}
