#include "platform/engine/registry.h"

// Every behaviour type of src/race/, by the name scenes and the console use.
void Register_race(eng::Registry& r) {

  (void)r;
}
