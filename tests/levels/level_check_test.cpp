// Every shipped level of every mode, parked by the autopilot in its real
// scene with at least one chance left. One test per level, so ctest runs
// them side by side; the list comes from data/levels/, so it grows with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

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

class LevelCheck : public testing::TestWithParam<Case> {};

TEST_P(LevelCheck, AutopilotParksWithAChanceLeft) {
  const Case& c = GetParam();
  testing_support::WorldHarness h;
  h.Run(std::string("pref CarSelect 1\n") + c.mode->setup + "set " + c.mode->levelField + " " +
        std::to_string(c.level) + "\nscene " + std::to_string(c.mode->scene));
  double start = h.world().time().time;
  std::string out, err;
  bool parked = h.TryRun("bot 120", out, err);
  double took = h.world().time().time - start;
  std::printf("%s %02d: %s in %.1f s\n", c.mode->folder, c.level, parked ? "parked" : "NOT parked", took);
  ASSERT_TRUE(parked) << c.mode->folder << " level " << c.level << ": " << err;
  std::string chances = h.Run(std::string("get ") + c.mode->handler + ".count");
  EXPECT_GE(std::stoi(chances), 1) << c.mode->folder << " level " << c.level << " parked with no chance left";
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelCheck, testing::ValuesIn(ShippedLevels()),
                         [](const testing::TestParamInfo<Case>& i) {
                           char name[32];
                           std::snprintf(name, sizeof name, "%s%02d", i.param.mode->folder, i.param.level);
                           return std::string(name);
                         });

}  // namespace
