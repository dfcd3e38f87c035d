#pragma once
// Every preference-store key the game uses, and the first-run defaults.
// Components read and write these directly, at the moment they need them.
#include <cstdint>
#include <string>

#include "platform/engine/services.h"

namespace progress {

inline constexpr const char* kCash = "Cash";
inline constexpr const char* kCarSelect = "CarSelect";
inline constexpr const char* kMode = "mode";
inline constexpr const char* kModesel = "Modesel";
inline constexpr const char* kRivalSelection = "RivalSelection";
inline constexpr const char* kSound = "Sound";  // 0 on, 1 off
inline constexpr const char* kAdsCount = "adscount";
inline constexpr const char* kFirstTime = "FirstTime";
inline constexpr const char* kEasyComplete = "EasyComplete";
inline constexpr const char* kFunComplete = "FunComplete";
inline constexpr const char* kCrismisComplete = "CrismisComplete";
inline constexpr const char* kArcadeComplete = "ArcadeComplete";
inline constexpr const char* kMultiComplete = "multiComplete";
inline constexpr const char* kMultiModeLock = "multimodelock";  // 1 bought
inline constexpr const char* kDriftModeLock = "Driftmodelock";  // 1 bought
// The garage car (number 1..7) the player's car wears in every level; absent: car 1.
// "CarSelect" stays the slot a level activates.
inline constexpr const char* kPlayerCar = "PlayerCar";
// The driving view chosen with the camera button: 0 chase, 1 top-down, 2 bumper.
inline constexpr const char* kCameraView = "CameraView";
// The rate-the-game card: 1 once the player rated; the completed-level total when it last showed.
inline constexpr const char* kRatedGame = "RatedGame";
inline constexpr const char* kRatePromptAt = "RatePromptAt";
// The player's settings: how each is stored, its default and range are its
// row in progress/settings.h. Absent (0) always means "as shipped".
inline constexpr const char* kControlScheme = "ControlScheme";
inline constexpr const char* kSteerSensitivity = "SteerSensitivity";
inline constexpr const char* kMusicVolume = "MusicVolume";
inline constexpr const char* kEffectsVolume = "EffectsVolume";
inline constexpr const char* kEngineVolume = "EngineVolume";
inline constexpr const char* kGraphicsQuality = "GraphicsQuality";
inline constexpr const char* kVSync = "VSync";
inline constexpr const char* kTextSize = "TextSize";
// The ghost of the best park on a level's next try: 0 on, 1 off, as "Sound" is.
inline constexpr const char* kGhostKey = "Ghost";
// The language texts are shown in: nothing stored (or 1) the system's, else
// 1 + an index of kLanguages (progress/settings.h).
inline constexpr const char* kLanguageChoice = "LanguageChoice";

// Values under "Modesel" (the values under "mode" are the mode table's numbers).
inline constexpr int kModeselMultiplayer = 5;
inline constexpr int kModeselDrift = 6;

// "Car2".."Car7": car number 2 to 7 owned (1). Car 1 has no key.
std::string CarOwnedKey(int carNumber);
// "Car" + c + "Color" + i, c the garage index (car number - 1); 1 locked.
std::string CarColorKey(int carIndex, int colorIndex);
std::string CarRimKey(int carIndex, int rimIndex);
// "Car" + c + "ChosenColor" / "ChosenRim": the finish chosen for garage car c, as index + 1 (0: none).
std::string ChosenColorKey(int carIndex);
std::string ChosenRimKey(int carIndex);
// "Multiplayer_lvl" + n: drift level n finished or skipped.
std::string MultiplayerLevelKey(int n);
// "lvl" + n, "Fun_lvl" + n, "Cris_lvl" + n, "Arcade_lvl" + n: any prefix + n.
std::string LevelKey(const char* prefix, int n);
// Mode + "Stars" + n: the best parking rating (1..3) of level n of a mode
// (Easy, Fun, Crismis, Arcade, Multi, Drift); absent until first parked.
std::string BestStarsKey(const std::string& mode, int n);
// Mode + "Time" + n: the best time of level n of a mode in milliseconds (the
// same mode names); absent until first parked.
std::string BestTimeKey(const std::string& mode, int n);

// "DriveKey" + action + "_" + slot: the code of a driving key the player bound (-1 none).
std::string DriveKeyKey(int action, int slot);

// Levels completed in all the modes' counters together.
int32_t CompletedLevels(eng::PrefStore& prefs);

// Writes the first-run defaults once: all 49 colours and 49 rims locked, then
// colour 0 and rim 0 of every car free. Nothing else.
void SetPrefsForFirstTime(eng::PrefStore& prefs);

// Spending rule: refuse below the price, else write the balance minus it.
bool Spend(eng::PrefStore& prefs, int price);

// Cash, counters and level numbers never wrap: a sum past either end of a
// 32-bit integer stays at that end (a full wallet stays full).
int32_t SaturatingAdd(int32_t a, int32_t b);
// Reads `key`, adds `delta` that way and writes the sum; returns it.
int32_t AddSaturated(eng::PrefStore& prefs, const std::string& key, int32_t delta);

}  // namespace progress
