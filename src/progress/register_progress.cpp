#include "platform/engine/registry.h"

// Every behaviour type of src/progress/, by the name scenes and the console use.
void Register_progress(eng::Registry& r) { (void)r; }
