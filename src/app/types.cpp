/*
 * Builds the one registry of component types, from the engine's own through the platform parts to
 * the game's modules.
 */
#include "app/game.h"
#include "platform/engine/components.h"

void Register_progress(eng::Registry&);
void Register_level(eng::Registry&);
void Register_car(eng::Registry&);
void Register_menu(eng::Registry&);
void Register_ads(eng::Registry&);
void Register_race(eng::Registry&);
void Register_extras(eng::Registry&);
void RegisterPlatformTypes(eng::Registry&);

namespace app {

const eng::Registry& GameRegistry() {
  // Filled on the first call and kept until the program exits; callers share this const instance,
  // so no types can be added through it later.
  static const eng::Registry reg = [] {
    eng::Registry r;
    eng::RegisterEngineComponents(r);
    RegisterPlatformTypes(r);
    Register_progress(r);
    Register_level(r);
    Register_car(r);
    Register_menu(r);
    Register_ads(r);
    Register_race(r);
    Register_extras(r);
    return r;
  }();
  return reg;
}

}  // namespace app
