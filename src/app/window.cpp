#include <iostream>

#include "app/parts.h"
#if PARKING_HAS_FRONT
#include "platform/front/front.h"
#endif

namespace app {

#if PARKING_HAS_FRONT
int RunWindow(PartContext& c) {
  front::WindowOptions o;
  o.width = c.options.width;
  o.height = c.options.height;
  o.fullscreen = c.options.fullscreen;
  o.mute = c.options.mute;
  std::string err;
  auto win = front::Window::Open(c.world, c.console, o, err);
  if (!win) {
    std::cerr << "parking: cannot open the game window (" << err << "); run with --headless\n";
    return 2;
  }
  return win->Run();
}
#else
int RunWindow(PartContext&) {
  std::cerr << "parking: no window in this build; run with --headless\n";
  return 2;
}
#endif

}  // namespace app
