#pragma once
// The six modes, one row each. Whatever names a mode (its level controller,
// its car's contact handler, its scene, its keys, its pictures, its level
// number) reads it from this table.
#include <cstdint>
#include <string_view>

namespace progress {

enum class Mode { Easy, Fun, Crismis, Arcade, Multi, Drift };
inline constexpr int kModeCount = 6;

// The process-wide level numbers the menu picks and a level plays: of modes
// 1-4 and 6, of the multiplayer list, of the drift list. The console knows
// them as MainMenu.LevelNo, MainMenu.Multi_levelno and MainMenu.drift_levelno.
inline int32_t LevelNo = 0;
inline int32_t Multi_levelno = 0;
inline int32_t drift_levelno = 0;

struct ModeInfo {
  Mode mode;
  const char* name;           // best-rating and best-time key prefix
  const char* controller;     // type name of its level controller
  const char* handler;        // type name of its car's contact handler
  int32_t scene;              // build index of its gameplay scene
  int32_t number;             // its value under "mode"; 0: chosen by "Modesel" instead
  const char* title;          // the level panel's heading, or null (no shared grid)
  const char* pictures;       // folder of its level pictures under pictures/levels/
  int32_t levels;             // its last level
  int32_t* levelNo;           // the process-wide level number it plays
  const char* completionKey;  // counter of levels completed, or null
};

// The driving quiz's value under "mode": it has no levels and no row.
inline constexpr int32_t kModeQuiz = 5;

// Raised by the multiplayer list's loader: the rival scene then plays the
// list's pick, Multi_levelno (the console's MultiplayerMode_Parking.fromList).
inline bool multiFromList = false;

// Scene 7 holds the road-sign quiz and the drift levels; the loader that sends
// the player there records which (the console's DrivingScene.route). A load
// that names neither (the rival list's Next) gets the quiz.
enum DrivingRoute : int32_t { kRouteQuiz = 0, kRouteDrift = 1 };
inline int32_t drivingRoute = kRouteQuiz;

// One row per mode, in Mode order.
extern const ModeInfo kModes[kModeCount];

const ModeInfo& Info(Mode m);
// The row of a rating name ("Easy" .. "Drift"), or null.
const ModeInfo* ModeNamed(std::string_view name);
// The row of a value under "mode", or null (the quiz, nothing chosen).
const ModeInfo* ModeNumbered(int32_t number);

}  // namespace progress
