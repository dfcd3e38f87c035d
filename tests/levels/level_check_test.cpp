// Every shipped level of every mode, parked by the autopilot in its real
// scene with at least one chance left, from several start moments: at once,
// after the intro, at odd delays and from a start moved a little. One test per
// level, so ctest runs them side by side; the list comes from data/levels/, so
// it grows with it. Each run prints its simulated time; the "after intro" one
// is what tools/levels/update_pars.py turns into the level's par time.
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
};

const ModeInfo kModes[] = {
    {"easy", 2, "MainMenu.LevelNo", "ParkingE", ""},
    {"fun", 3, "MainMenu.LevelNo", "ParkingF", ""},
    {"crismis", 4, "MainMenu.LevelNo", "ParkingCrismis", ""},
    {"arcade", 5, "MainMenu.LevelNo", "Arcadeparking", ""},
    {"rival", 6, "MainMenu.LevelNo", "ParkingMultui", ""},
    {"drift", 7, "MainMenu.drift_levelno", "ParkingDrift", "set DrivingScene.route 1\n"},
};

// When the autopilot takes over, and how the start is disturbed.
struct Moment {
  const char* name;
  double delay;       // simulated seconds after the scene load
  float shift, turn;  // metres to the car's right, degrees, applied after the delay
};

const Moment kMoments[] = {
    {"at load", 0, 0, 0},  {"after intro", 5.5, 0, 0}, {"+0.1 s", 0.1, 0, 0},
    {"+1.7 s", 1.7, 0, 0}, {"+7.3 s", 7.3, 0, 0},      {"moved start", 5.5, 0.3f, 3},
};
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kMomentCount = 1;  // the sanitizer builds prove the code, not every moment
#else
constexpr size_t kMomentCount = std::size(kMoments);
#endif

struct Case {
  const ModeInfo* mode;
  int level;
};

std::vector<Case> ShippedLevels() {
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
    for (int n : numbers) out.push_back({&m, n});
  }
  return out;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.mode->folder << " " << c.level; }

// The car the level plays with: tagged "Player", its controller on.
eng::Object* ActiveCar(eng::World& w) {
  for (eng::Object* o : w.FindAllWithTag("Player"))
    if (auto* c = o->Get<eng::CarController>(); c && c->isActiveAndEnabled()) return o;
  return nullptr;
}

class LevelCheck : public testing::TestWithParam<Case> {};

TEST_P(LevelCheck, AutopilotParksWithAChanceLeftFromEveryStartMoment) {
  const Case& c = GetParam();
  for (size_t k = 0; k < kMomentCount; ++k) {
    const Moment& m = kMoments[k];
    SCOPED_TRACE(m.name);
    testing_support::WorldHarness h;
    h.Run(std::string("pref CarSelect 1\n") + c.mode->setup + "set " + c.mode->levelField + " " +
          std::to_string(c.level) + "\nscene " + std::to_string(c.mode->scene));
    if (m.delay > 0) h.Run("wait " + std::to_string(m.delay));
    if (m.shift != 0 || m.turn != 0) {
      eng::Object* car = ActiveCar(h.world());
      ASSERT_NE(car, nullptr) << "no car shown after " << m.delay << " s";
      car->SetPosition(car->position() + car->rotation() * eng::Vec3{m.shift, 0, 0});
      car->SetRotation(car->rotation() * eng::Quat::Euler({0, m.turn, 0}));
      if (auto* body = car->Get<eng::RigidBody>()) body->SetVelocity({0, 0, 0});
    }
    double start = h.world().time().time;
    std::string out, err;
    bool parked = h.TryRun("bot 120", out, err);
    double took = h.world().time().time - start;
    std::string chances = parked ? h.Run(std::string("get ") + c.mode->handler + ".count") : "-";
    if (!chances.empty() && chances.back() == '\n') chances.pop_back();
    std::printf("%s %02d %-11s: %s in %5.1f s, %s chances left\n", c.mode->folder, c.level, m.name,
                parked ? "parked" : "NOT parked", took, chances.c_str());
    if (k == 1) std::printf("par-time %s %02d %.2f\n", c.mode->folder, c.level, took);
    ASSERT_TRUE(parked) << c.mode->folder << " level " << c.level << " (" << m.name << "): " << err;
    EXPECT_GE(std::stoi(chances), 1) << c.mode->folder << " level " << c.level << " (" << m.name
                                     << ") parked with no chance left";
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelCheck, testing::ValuesIn(ShippedLevels()),
                         [](const testing::TestParamInfo<Case>& i) {
                           char name[32];
                           std::snprintf(name, sizeof name, "%s%02d", i.param.mode->folder, i.param.level);
                           return std::string(name);
                         });

}  // namespace
