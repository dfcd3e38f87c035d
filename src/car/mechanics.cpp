#include "platform/engine/registry.h"

void RegisterCarMechanics(eng::Registry& r) { (void)r; }
