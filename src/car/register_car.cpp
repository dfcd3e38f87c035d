#include "platform/engine/registry.h"

// Every behaviour type of src/car/, by the name scenes and the console use.
void Register_car(eng::Registry& r) {

  (void)r;
}
