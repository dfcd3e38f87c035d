/*
 * Builds the names under which progress is stored and does the arithmetic on the stored counters.
 * The key builders only join text, so changing a spelling orphans values already saved under it.
 * Spend, CompletedLevels and AddSaturated all add through SaturatingAdd.
 */
#include "progress/keys.h"

#include <algorithm>
#include <climits>

#include "progress/modes.h"

namespace progress {

// Takes the car number, while the finish keys take the index: car 2 is "Car2" here, but its first
// colour is "Car1Color0".
std::string CarOwnedKey(int carNumber) { return "Car" + std::to_string(carNumber); }
std::string CarColorKey(int c, int i) { return "Car" + std::to_string(c) + "Color" + std::to_string(i); }
std::string CarRimKey(int c, int i) { return "Car" + std::to_string(c) + "Rim" + std::to_string(i); }
std::string ChosenColorKey(int c) { return "Car" + std::to_string(c) + "ChosenColor"; }
// The underscore keeps pairs apart: 1 and 12 give "DriveKey1_12", 11 and 2 give "DriveKey11_2".
std::string DriveKeyKey(int a, int s) { return "DriveKey" + std::to_string(a) + "_" + std::to_string(s); }
std::string ChosenRimKey(int c) { return "Car" + std::to_string(c) + "ChosenRim"; }
std::string MultiplayerLevelKey(int n) { return "Multiplayer_lvl" + std::to_string(n); }
std::string LevelKey(const char* prefix, int n) { return prefix + std::to_string(n); }
std::string BestStarsKey(const std::string& mode, int n) { return mode + "Stars" + std::to_string(n); }
std::string BestTimeKey(const std::string& mode, int n) { return mode + "Time" + std::to_string(n); }

int32_t CompletedLevels(eng::PrefStore& prefs) {
  int32_t n = 0;
  // Modes without a completion key are skipped, and a negative counter counts as 0.
  for (const ModeInfo& m : kModes)
    if (m.completionKey) n = SaturatingAdd(n, std::max(prefs.GetInt(m.completionKey), 0));
  return n;
}

void SetPrefsForFirstTime(eng::PrefStore& prefs) {
  if (prefs.GetInt(kFirstTime) != 0) return;
  prefs.SetInt(kFirstTime, 1);
  for (int i = 0; i < 7; ++i)
    for (int c = 0; c < 7; ++c) {
      prefs.SetInt(CarRimKey(c, i), 1);
      prefs.SetInt(CarColorKey(c, i), 1);
    }
  // Must follow the loop above, which also locks index 0.
  for (int c = 0; c < 7; ++c) {
    prefs.SetInt(CarColorKey(c, 0), 0);
    prefs.SetInt(CarRimKey(c, 0), 0);
  }
}

bool Spend(eng::PrefStore& prefs, int price) {
  if (prefs.GetInt(kCash) < price) return false;
  // The floor keeps the negation in range, since -INT32_MIN does not fit.
  prefs.SetInt(kCash, SaturatingAdd(prefs.GetInt(kCash), -std::max(price, -INT32_MAX)));
  return true;
}

int32_t SaturatingAdd(int32_t a, int32_t b) {
  // Summed in 64 bits, so 2147483647 + 1 is exact before the clamp returns it to 2147483647.
  int64_t sum = static_cast<int64_t>(a) + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int32_t AddSaturated(eng::PrefStore& prefs, const std::string& key, int32_t delta) {
  int32_t v = SaturatingAdd(prefs.GetInt(key), delta);
  prefs.SetInt(key, v);
  return v;
}

}  // namespace progress
