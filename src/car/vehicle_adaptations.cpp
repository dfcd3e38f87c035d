#include "platform/engine/registry.h"

void RegisterCarVehicle(eng::Registry& r) { (void)r; }
