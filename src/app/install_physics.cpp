#include "app/parts.h"

namespace app {

// The physics system and the vehicle package's console command `drive`.
std::unique_ptr<Part> InstallPhysics(PartContext&) { return nullptr; }

}  // namespace app
