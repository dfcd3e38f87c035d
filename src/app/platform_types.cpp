#include "platform/engine/registry.h"

// Component types of the engine's optional parts (physics, vehicle, ads).
void RegisterPlatformTypes(eng::Registry& r) { (void)r; }
