#include "menu/main_menu.h"
#include "platform/engine/registry.h"

// Every behaviour type of src/menu/, by the name scenes and the console use.
void Register_menu(eng::Registry& r) {
  r.Register<MainMenu>("MainMenu");
  (void)r;
}
