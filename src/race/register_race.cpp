#include "platform/engine/registry.h"
#include "race/race_result.h"
#include "race/rival_race.h"

// Every behaviour type of src/race/, by the name scenes and the console use.
void Register_race(eng::Registry& r) {
  r.Register<Rival_PlayerPosition>("Rival_PlayerPosition");
  r.Register<GameManager_for2>("GameManager_for2");
  r.Register<colorChanger>("colorChanger");
  r.Register<CheckpointWheels>("CheckpointWheels");
  r.Register<RaceCourse>("RaceCourse");
  r.Register<RaceLaneEnd>("RaceLaneEnd");
  r.Register<RivalLook>("RivalLook");
  r.Register<RaceResult>("RaceResult");
}
