#pragma once
// The main menu's controller. Its process-wide level numbers carry the
// player's choice from the menu into a gameplay scene.
#include <cstdint>

#include "platform/engine/world.h"

class MainMenu : public eng::Behaviour {
 public:
  // Current level of modes 1-4 and 6, of the multiplayer list, of the drift list.
  static int32_t LevelNo;
  static int32_t Multi_levelno;
  static int32_t drift_levelno;

  void Start() override;
  void SetPrefsForFirstTime();

  static void Describe(eng::TypeBuilder<MainMenu>& t);
};
