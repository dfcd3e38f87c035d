#pragma once
// The referee of one level. When the gameplay scene starts it shows the level
// chosen in the menu and the player's car; every frame it polls the two flags
// the car's contact handler raises (parked, failed) and runs what follows:
// completion with its reward and unlock, the fail panel, the ad-break pop-up
// on every fifth park, and the panel buttons.
//
// Six controller classes, one per mode, share this one implementation; what
// differs between them is one row of the member table in level_controller.cpp.
#include <cstdint>
#include <string>
#include <vector>

#include "level/referee.h"
#include "platform/engine/components.h"
#include "platform/engine/world.h"
#include "progress/modes.h"

namespace level {

// How the level object of the current level is shown.
enum class LevelObjects { Direct, Copy, Numbered };  // Levels[n], a copy of it, lvl<n>
// How the chosen car comes into play.
enum class CarStart { IntroThenCar, IntroCarFirst, AtOnce };
// Which car (by "CarSelect") is frozen and which completion camera shows.
enum class CameraRule { CarToCamera, Car1Only, OwnCamera };

// What a mode's controller does its own way; its level number, last level,
// counter and key names are its row of the mode table (progress/modes.h).
struct ControllerMember {
  int32_t* mirror;       // a second number kept equal to the level number, or null
  bool* mirrorIsPick;    // when raised at level start, the mirror holds the player's pick
  int32_t nextScene;     // build index after the last level; -1 the main menu
  bool nextAdvances;     // false: Next always goes to nextScene
  bool lastResetsToOne;  // after the last level the number starts again at 1
  LevelObjects objects;
  CarStart carStart;
  int32_t startCars;    // car numbers 1..startCars can be activated
  int32_t carFields;    // Car1..Car<carFields>
  bool controlsAndEnv;  // selects the steering wheel and shows the environment
  const char* envName;  // "env", "Env" or null
  const char* textC;    // names of the completion and fail panels' level texts
  const char* textF;
  const int32_t* chances;  // the handler's count shown in `chance`
  CameraRule adBreakRule, completionRule;
  bool adBreakHidesButtons;
  bool marksDone;        // writes "Multiplayer_lvl" + n when `check` is up
  const char* doneKey;   // prefix of the per-level key set to 1 on completion, or null
  const char* linkOp;    // store-link operation name, or null
  const char* linkPage;  // settings key of its store page
  bool hasInstance;
  bool placesPlayers;  // placement moves player1..7 (else Car1..7)
};

const ControllerMember& ControllerMemberOf(progress::Mode k);

template <progress::Mode K>
class LevelController final : public Referee {
 public:
  eng::ObjRef vhcCanvas, Gameplaysound, MusicOnTick, MusicOfTick;
  eng::Ref<eng::AudioSource> targetpoint, BtnSound;
  bool checkcf = false;  // the end-of-level watch is armed
  bool check = false;    // level done (completion shown or skip paid)
  eng::Ref<eng::Text> chance, LevelNo_F, LevelNo_C, LevelNext, LevelCurrent;
  eng::ObjRef failPanel, pausePanel, completePanel, vhcButtons, Controlss, popup, Sound, CompleteText;
  eng::ObjRef CompCam1, CompCam2, CompCam3, CompCam4;
  eng::ObjRef activecameras;
  std::vector<eng::ObjRef> Levels;  // element n is level n; 0 unused
  eng::ObjRef Car1, Car2, Car3, Car4, Car5, Car6, Car7;
  eng::ObjRef player1, player2, player3, player4, player5, player6, player7;
  eng::ObjRef env;
  eng::ObjRef lvl1, lvl2, lvl3, lvl4, lvl5, lvl6, lvl7, lvl8, lvl9, lvl10;
  eng::ObjRef lvl11, lvl12, lvl13, lvl14, lvl15, lvl16, lvl17, lvl18, lvl19, lvl20;

  // Process-wide flags the car's contact handler raises (level/referee.h).
  static inline bool& dropBool = FlagsOf(K).dropBool;
  static inline bool& isFailed = FlagsOf(K).isFailed;
  static inline eng::Ref<LevelController> instance;

  void Start() override;
  void Update() override;
  bool Driving() const override;
  const progress::ModeInfo& Info() const override { return progress::Info(K); }
  int32_t LevelNumber() const override { return Level(); }
  bool Armed() const override { return checkcf; }
  bool FailShown() const override;

  void False_camera();
  eng::Task Completed();
  void Offpopup();
  void Pause();
  void Resume();
  void Replay();
  void Home();
  void Next();
  void SkipLevelWithCoins();
  eng::Task SkipLevels();
  void MusicOn();
  void MusicOff();
  void StoreLink();

  // The k-th car (1-based), or null past the member's cars.
  eng::ObjRef* CarField(int k);
  // What placement moves: player1..7 or Car1..7.
  eng::ObjRef* PlacedField(int k);

  static void Describe(eng::TypeBuilder<LevelController>& t);

 private:
  static const ControllerMember& member() { return ControllerMemberOf(K); }
  int32_t Level() const { return *progress::Info(K).levelNo; }
  void SetLevel(int32_t n);
  bool SoundOn();
  void Click();
  void ShowLevelObject(int32_t n);
  void ActivateChosenCar();
  void FreezeAndShowCamera(CameraRule rule);
  void AfterLastLevel();
};

}  // namespace level

using EasyParking = level::LevelController<progress::Mode::Easy>;
using FunParking = level::LevelController<progress::Mode::Fun>;
using CrismisMode = level::LevelController<progress::Mode::Crismis>;
using ArcadeMode = level::LevelController<progress::Mode::Arcade>;
using MultiplayerMode_Parking = level::LevelController<progress::Mode::Multi>;
using Drift_Mode = level::LevelController<progress::Mode::Drift>;
