#include "menu/main_menu.h"

#include "progress/keys.h"

int32_t MainMenu::LevelNo = 0;
int32_t MainMenu::Multi_levelno = 0;
int32_t MainMenu::drift_levelno = 0;

void MainMenu::Start() {
  // Runs before anything in the menu reads the finish locks; it acts only once.
  SetPrefsForFirstTime();
}

void MainMenu::SetPrefsForFirstTime() { progress::SetPrefsForFirstTime(prefs()); }

void MainMenu::Describe(eng::TypeBuilder<MainMenu>& t) {
  t.Static("LevelNo", &MainMenu::LevelNo)
      .Static("Multi_levelno", &MainMenu::Multi_levelno)
      .Static("drift_levelno", &MainMenu::drift_levelno)
      .Op("SetPrefsForFirstTime", &MainMenu::SetPrefsForFirstTime);
}
