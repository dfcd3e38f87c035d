// Every shipped level of every mode, parked by the autopilot in its real
// scene with at least one chance left, from several start moments: at once,
// after the intro, at odd delays, from a start moved or set back and turned,
// and from a car still rolling (the "after intro" run prints its rating and
// earns three stars, which proves they can be reached).
// From level 3 on, no drive with one steer held
// (full throttle, half throttle, full reverse; straight, or a half or full
// steer either side) completes the level. One test
// per level, so ctest runs them side by side; the list comes from
// data/levels/, so it grows with it. Each run prints its simulated time; the
// "after intro" one, with the path's length and its changes of direction, is
// what tools/levels/update_pars.py keeps for the par time and the difficulty.
// Each mode's first level runs with the levels label (the sanitizer builds
// run only those), the others in levels_all/.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/components.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

struct ModeInfo {
  const char* folder;
  int scene;
  const char* levelField;  // the process-wide number the scene plays
  const char* handler;     // whose `count` holds the chances
  const char* setup;       // more console lines before the scene loads
  const char* controller;  // the scene's level controller
};

const ModeInfo kModes[] = {
    {"easy", 2, "MainMenu.LevelNo", "ParkingE", "", "EasyParking"},
    {"fun", 3, "MainMenu.LevelNo", "ParkingF", "", "FunParking"},
    {"crismis", 4, "MainMenu.LevelNo", "ParkingCrismis", "", "CrismisMode"},
    {"arcade", 5, "MainMenu.LevelNo", "Arcadeparking", "", "ArcadeMode"},
    {"rival", 6, "MainMenu.LevelNo", "ParkingMultui", "", "MultiplayerMode_Parking"},
    // The drift levels are played in the drift setup the menu writes.
    {"drift", 7, "MainMenu.drift_levelno", "ParkingDrift", "pref Modesel 6\nset DrivingScene.route 1\n", "Drift_Mode"},
};

// When the autopilot takes over, and how the start is disturbed.
struct Moment {
  const char* name;
  double delay;       // simulated seconds after the scene load
  float shift, turn;  // metres to the car's right, degrees, applied after the delay
  float back = 0;     // metres set back behind the start
  float rolling = 0;  // m/s along the car's axis the car still has (negative: backwards)
};

constexpr float kWalkingRoll = 6 / 3.6f;  // 6 km/h
const Moment kMoments[] = {
    {"at load", 0, 0, 0},
    {"after intro", 5.5, 0, 0},
    {"+0.1 s", 0.1, 0, 0},
    {"+1.7 s", 1.7, 0, 0},
    {"+7.3 s", 7.3, 0, 0},
    {"moved start", 5.5, 0.3f, 3},
    {"back, left", 5.5, 0, -4, 0.4f},
    {"back, right", 5.5, 0, 4, 0.4f},
    {"rolling on", 5.5, 0, 0, 0, kWalkingRoll},
    {"rolling back", 5.5, 0, 0, 0, -kWalkingRoll},
};
constexpr size_t kAfterIntro = 1;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kMomentCount = 1;  // the sanitizer builds prove the code, not every moment
#else
constexpr size_t kMomentCount = std::size(kMoments);
#endif

struct Case {
  const ModeInfo* mode;
  int level;
};

// Each mode's first level, or all its others.
std::vector<Case> ShippedLevels(bool first) {
  std::vector<Case> out;
  for (const ModeInfo& m : kModes) {
    std::filesystem::path dir = std::filesystem::path(app::DataDir()) / "levels" / m.folder;
    std::vector<int> numbers;
    std::error_code ec;
    for (auto& f : std::filesystem::directory_iterator(dir, ec)) {
      std::string stem = f.path().stem().string();
      if (f.path().extension() == ".json" && !stem.empty() &&
          std::all_of(stem.begin(), stem.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        numbers.push_back(std::stoi(stem));
    }
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 0; i < numbers.size(); ++i)
      if ((i == 0) == first) out.push_back({&m, numbers[i]});
  }
  return out;
}

std::string CaseName(const testing::TestParamInfo<Case>& i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d", i.param.mode->folder, i.param.level);
  return name;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.mode->folder << " " << c.level; }

// The car the level plays with: tagged "Player", its controller on.
eng::Object* ActiveCar(eng::World& w) {
  for (eng::Object* o : w.FindAllWithTag("Player"))
    if (auto* c = o->Get<eng::CarController>(); c && c->isActiveAndEnabled()) return o;
  return nullptr;
}

// The way the car went: its length on the ground, and how often it changed
// between driving on and backing up (a turn in three points counts two, and
// backing away from the start, where the car faces on, one).
class PathLog final : public eng::System {
 public:
  void AfterUpdate(eng::World& w) override {
    eng::Object* car = ActiveCar(w);
    if (!car) return;
    eng::Vec3 at = car->position();
    at.y = 0;
    if (seen_) length += eng::Length(at - last_);
    last_ = at;
    seen_ = true;
    const auto* body = car->Get<eng::RigidBody>();
    if (!body) return;
    const float along = eng::Dot(body->velocity, car->rotation() * eng::Vec3{0, 0, 1});
    const int way = along > 0.5f ? 1 : along < -0.5f ? -1 : 0;
    if (way != 0 && way_ != 0 && way != way_) ++reversals;
    if (way != 0) way_ = way;
  }
  float length = 0;
  int reversals = 0;

 private:
  eng::Vec3 last_;
  bool seen_ = false;
  int way_ = 1;
};

std::string SceneSetup(const Case& c) {
  return std::string("pref CarSelect 1\npref RivalSelection 3\n") + c.mode->setup + "set " + c.mode->levelField + " " +
         std::to_string(c.level) + "\nscene " + std::to_string(c.mode->scene);
}

class LevelCheck : public testing::TestWithParam<Case> {};

TEST_P(LevelCheck, AutopilotParksWithAChanceLeftFromEveryStartMoment) {
  const Case& c = GetParam();
  for (size_t k = 0; k < kMomentCount; ++k) {
    const Moment& m = kMoments[k];
    SCOPED_TRACE(m.name);
    testing_support::WorldHarness h;
    h.Run(SceneSetup(c));
    if (m.delay > 0) h.Run("wait " + std::to_string(m.delay));
    if (m.shift != 0 || m.turn != 0 || m.back != 0 || m.rolling != 0) {
      eng::Object* car = ActiveCar(h.world());
      ASSERT_NE(car, nullptr) << "no car shown after " << m.delay << " s";
      car->SetPosition(car->position() + car->rotation() * eng::Vec3{m.shift, 0, -m.back});
      car->SetRotation(car->rotation() * eng::Quat::Euler({0, m.turn, 0}));
      if (auto* body = car->Get<eng::RigidBody>()) body->SetVelocity(car->rotation() * eng::Vec3{0, 0, m.rolling});
    }
    PathLog path;
    h.world().AddSystem(&path);
    double start = h.world().time().time;
    std::string out, err;
    bool parked = h.TryRun("bot 120", out, err);
    double took = h.world().time().time - start;
    h.world().RemoveSystem(&path);
    std::string chances = parked ? h.Run(std::string("get ") + c.mode->handler + ".count") : "-";
    if (!chances.empty() && chances.back() == '\n') chances.pop_back();
    std::printf("%s %02d %-12s: %s in %5.1f s, %s chances left\n", c.mode->folder, c.level, m.name,
                parked ? "parked" : "NOT parked", took, chances.c_str());
    if (k == kAfterIntro) {
      h.Run("step 2");
      std::string stars = h.Run("get ParkingScore.stars"), angle = h.Run("get ParkingScore.angle"),
                  offset = h.Run("get ParkingScore.offset");
      for (std::string* v : {&stars, &angle, &offset})
        if (!v->empty() && v->back() == '\n') v->pop_back();
      std::printf("par-time %s %02d %.2f %.1f %d\n", c.mode->folder, c.level, took, path.length, path.reversals);
      std::printf("rating %s %02d %s stars, %s deg, %s m\n", c.mode->folder, c.level, stars.c_str(), angle.c_str(),
                  offset.c_str());
      EXPECT_EQ(stars, "3") << c.mode->folder << " level " << c.level << " after the intro: " << angle << " deg, "
                            << offset << " m off";
    }
    ASSERT_TRUE(parked) << c.mode->folder << " level " << c.level << " (" << m.name << "): " << err;
    EXPECT_GE(std::stoi(chances), 1) << c.mode->folder << " level " << c.level << " (" << m.name
                                     << ") parked with no chance left";
  }
}

// A drive with no steering, or one steer held all the way: full throttle,
// half throttle, full reverse, each straight and with a half or full steer
// either side.
TEST_P(LevelCheck, NoHeldDriveWinsFromLevelThree) {
  const Case& c = GetParam();
  if (c.level < 3) GTEST_SKIP() << "levels 1 and 2 teach the straight drive";
  const struct {
    const char* name;
    const char* pedals;  // throttle brake
    double seconds;
  } drives[] = {{"full throttle", "1 0", 8}, {"half throttle", "0.5 0", 15}, {"full reverse", "0 1", 8}};
  for (const auto& d : drives)
    for (const char* steer : {"0", "-1", "-0.5", "0.5", "1"}) {
      SCOPED_TRACE(std::string(d.name) + ", steer " + steer);
      testing_support::WorldHarness h;
      h.Run(SceneSetup(c) + "\nwait 5.5\ndrive " + d.pedals + " " + steer + "\nwait " + std::to_string(d.seconds) +
            "\ndrive 0 0 0\nwait 0.5");
      const std::string ctrl = c.mode->controller;
      const bool watching = h.Run("get " + ctrl + ".checkcf") == "true\n";
      const bool failed = h.Run("get " + ctrl + ".failPanel.active") == "true\n";
      EXPECT_TRUE(watching || failed) << c.mode->folder << " level " << c.level << " is won by " << d.name
                                      << " with steer " << steer;
    }
}

}  // namespace
