/*
 * Enters the level behaviours in the engine's registry, tying each type to a text name.
 */
#include "level/driving_scene.h"
#include "level/hit_flash.h"
#include "level/level_clock.h"
#include "level/level_controller.h"
#include "level/parking_score.h"
#include "level/player_position.h"
#include "platform/engine/registry.h"

// Every behaviour type of src/level/, by the name scenes and the console use.
void Register_level(eng::Registry& r) {
  r.Register<DrivingScene>("DrivingScene");
  r.Register<EasyParking>("EasyParking");
  r.Register<FunParking>("FunParking");
  r.Register<CrismisMode>("CrismisMode");
  r.Register<ArcadeMode>("ArcadeMode");
  r.Register<MultiplayerMode_Parking>("MultiplayerMode_Parking");
  r.Register<Drift_Mode>("Drift_Mode");
  // ParkingScore::RateIn looks this type up in the registry and rates nothing when the lookup
  // fails.
  r.Register<ParkingScore>("ParkingScore");
  r.Register<LevelClock>("LevelClock");
  r.Register<LevelInfo>("LevelInfo");
  r.Register<HitFlash>("HitFlash");
  // These five are instantiations of one template, PlayerPlacement; each is a separate type and
  // needs its own entry.
  r.Register<PlayerPosition>("PlayerPosition");
  r.Register<PlayerPositionFun>("PlayerPositionFun");
  r.Register<PlayerPositionChris>("PlayerPositionChris");
  r.Register<PlayerPositionArcade>("PlayerPositionArcade");
  r.Register<PlayerPositionMulti>("PlayerPositionMulti");
}
