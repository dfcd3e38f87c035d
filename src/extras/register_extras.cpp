#include "platform/engine/registry.h"

// Every behaviour type of src/extras/, by the name scenes and the console use.
void Register_extras(eng::Registry& r) {

  (void)r;
}
