#include "platform/engine/registry.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"

// Component types of the engine's optional parts (physics, vehicle, ads).
void RegisterPlatformTypes(eng::Registry& r) {
  eng::RegisterPhysicsTypes(r);
  eng::RegisterVehicleTypes(r);
}
