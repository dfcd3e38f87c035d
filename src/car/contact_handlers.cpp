#include "platform/engine/registry.h"

void RegisterCarHandlers(eng::Registry& r) { (void)r; }
