/*
 * Ties each mode to its scene, titles, preference key and level counter in one constant table, and
 * finds a row by enum value, by name or by number. The lookups hand out references and pointers
 * into that static table, so a result stays valid for the whole run and is not the caller's to
 * free. The rows are constant, but levelNo leads to a live global that other code may change.
 */
#include "progress/modes.h"

#include "progress/keys.h"

namespace progress {

// Info() indexes by enum value, so a row out of place would describe another mode. Five rows share
// LevelNo; Drift has its own number.
const ModeInfo kModes[kModeCount] = {
    {.mode = Mode::Easy,
     .name = "Easy",
     .controller = "EasyParking",
     .handler = "ParkingE",
     .scene = 2,
     .number = 1,
     .title = "EASY PARKING",
     .pictures = "easy",
     .levels = 20,
     .levelNo = &LevelNo,
     .completionKey = kEasyComplete},
    {.mode = Mode::Fun,
     .name = "Fun",
     .controller = "FunParking",
     .handler = "ParkingF",
     .scene = 3,
     .number = 2,
     .title = "FUN PARKING",
     .pictures = "fun",
     .levels = 20,
     .levelNo = &LevelNo,
     .completionKey = kFunComplete},
    {.mode = Mode::Crismis,
     .name = "Crismis",
     .controller = "CrismisMode",
     .handler = "ParkingCrismis",
     .scene = 4,
     .number = 3,
     .title = "CRISMIS",
     .pictures = "crismis",
     .levels = 30,
     .levelNo = &LevelNo,
     .completionKey = kCrismisComplete},
    {.mode = Mode::Arcade,
     .name = "Arcade",
     .controller = "ArcadeMode",
     .handler = "Arcadeparking",
     .scene = 5,
     .number = 4,
     .title = "ARCADE",
     .pictures = "arcade",
     .levels = 20,
     .levelNo = &LevelNo,
     .completionKey = kArcadeComplete},
    // Rival parking plays LevelNo; the multiplayer list's pick is copied into it.
    {.mode = Mode::Multi,
     .name = "Multi",
     .controller = "MultiplayerMode_Parking",
     .handler = "ParkingMultui",
     .scene = 6,
     .number = 6,
     .title = "RIVAL PARKING",
     .pictures = "rival",
     .levels = 20,
     .levelNo = &LevelNo,
     .completionKey = kMultiComplete},
    // Drift is the driving scene's other route, chosen with "Modesel".
    {.mode = Mode::Drift,
     .name = "Drift",
     .controller = "Drift_Mode",
     .handler = "ParkingDrift",
     .scene = 7,
     .number = 0,
     .title = nullptr,
     .pictures = "drift",
     .levels = 20,
     .levelNo = &drift_levelno,
     .completionKey = nullptr},
};

// The index is not range-checked: m must be one of the six enumerators.
const ModeInfo& Info(Mode m) { return kModes[static_cast<int>(m)]; }

// Compares contents exactly, so "easy" does not find "Easy".
const ModeInfo* ModeNamed(std::string_view name) {
  for (const ModeInfo& i : kModes)
    if (name == i.name) return &i;
  return nullptr;
}

const ModeInfo* ModeNumbered(int32_t number) {
  // Drift's row holds 0, so without this test "nothing chosen" would come back as Drift.
  if (number == 0) return nullptr;
  for (const ModeInfo& i : kModes)
    if (number == i.number) return &i;
  // The quiz's 5 ends here.
  return nullptr;
}

}  // namespace progress
