/*
 * Fills the engine's registry with the level behaviours. The mode controllers are instances of one
 * template, so a fold expression registers them under names from the mode table, while the others
 * get literal names.
 */
#include "level/bay_beacon.h"
#include "level/driving_scene.h"
#include "level/hit_flash.h"
#include "level/level_clock.h"
#include "level/level_controller.h"
#include "level/park_moment.h"
#include "level/parking_score.h"
#include "level/player_position.h"
#include "level/replay.h"
#include "platform/engine/registry.h"

namespace {
// Each mode's controller under the name its row of the mode table gives.
template <progress::Mode... M>
void RegisterControllers(eng::Registry& r) {
  (r.Register<level::LevelController<M>>(progress::Info(M).controller), ...);
}
}  // namespace

// Every behaviour type of src/level/, by the name scenes and the console use.
void Register_level(eng::Registry& r) {
  r.Register<DrivingScene>("DrivingScene");
  // The pack expands to one Register call per mode listed, in this order; a mode left out would
  // have no controller type registered by this function.
  RegisterControllers<progress::Mode::Easy, progress::Mode::Fun, progress::Mode::Crismis, progress::Mode::Arcade,
                      progress::Mode::Multi, progress::Mode::Drift>(r);
  r.Register<ParkingScore>("ParkingScore");
  r.Register<LevelClock>("LevelClock");
  r.Register<LevelInfo>("LevelInfo");
  r.Register<HitFlash>("HitFlash");
  r.Register<ChanceIcons>("ChanceIcons");
  r.Register<ParkMoment>("ParkMoment");
  r.Register<BayBeacon>("BayBeacon");
  r.Register<BayGlow>("BayGlow");
  r.Register<Hazard>("Hazard");
  r.Register<Ripple>("Ripple");
  r.Register<PlayerPosition>("PlayerPosition");
  r.Register<PlayerPositionFun>("PlayerPositionFun");
  r.Register<PlayerPositionChris>("PlayerPositionChris");
  r.Register<PlayerPositionArcade>("PlayerPositionArcade");
  r.Register<PlayerPositionMulti>("PlayerPositionMulti");
  // Replays::MakeCinematic looks this type up to wire SKIP; without the entry that button would
  // get a null type and op.
  r.Register<level::ReplayButtons>("ReplayButtons");
}
