#include "level/driving_scene.h"
#include "platform/engine/registry.h"

// Every behaviour type of src/level/, by the name scenes and the console use.
void Register_level(eng::Registry& r) { r.Register<DrivingScene>("DrivingScene"); }
