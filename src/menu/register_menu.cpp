/*
 * Fills the registry it is given with the menu behaviours, each bound to a fixed string, and hands
 * the same registry on to RegisterMarkers and RegisterLoaders so that they can add theirs.
 */
#include "menu/garage_camera.h"
#include "menu/level_tiles.h"
#include "menu/loaders.h"
#include "menu/main_menu.h"
#include "menu/markers.h"
#include "menu/player_settings.h"
#include "platform/engine/registry.h"

// Every behaviour type of src/menu/, by the name scenes and the console use.
void Register_menu(eng::Registry& r) {
  r.Register<MainMenu>("MainMenu");
  r.Register<MenuManager_1>("MenuManager_1");
  r.Register<CarsSelection>("CarsSelection");
  r.Register<HideAfter>("HideAfter");
  r.Register<MainCameraSwipe>("MainCameraSwipe");
  r.Register<cameraRotate>("cameraRotate");
  r.Register<menu::PlayerSettings>("PlayerSettings");
  r.Register<LevelTiles>("LevelTiles");
  r.Register<LevelPages>("LevelPages");
  RegisterMarkers(r);
  RegisterLoaders(r);
}
