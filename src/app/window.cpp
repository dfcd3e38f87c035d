/*
 * Opens the game window from the parsed options and runs either the game or a console script in
 * it. A build without the front end gets functions of the same signatures, so callers need no #if.
 */
#include <iostream>

#include "app/parts.h"
#include "platform/engine/platform.h"
#include "platform/store/save_folder.h"
#if PARKING_HAS_FRONT
#include "platform/front/front.h"
#include "platform/front/gl/context.h"
#endif

namespace app {

#if PARKING_HAS_FRONT
int RunWindow(PartContext& c, const std::function<int(const ScriptRunner&)>& script) {
  front::WindowOptions o;
  o.width = c.options.width;
  o.height = c.options.height;
  o.fullscreen = c.options.fullscreen;
  o.mute = c.options.mute;
  // --gles can only switch this on; a platform that needs it gets it without the flag.
  o.gles = c.options.gles || eng::PlatformUsesGles();
  o.systemLanguage = !script;
  std::string err;
  auto win = front::Window::Open(c.world, c.console, o, err);
  if (!win) {
    std::cerr << "parking: cannot open the game window (" << err << "); run with --headless\n";
    return 2;
  }
  eng::AppendSaveLog(c.options.dataDir ? *c.options.dataDir : eng::SaveFolder(), "run: window: " + win->Describe());
  if (!script) return win->Run();
  // The runner holds the local win by reference, so script has to use it before returning and must
  // not store it.
  return script([&](std::istream& in, const std::string& name, std::ostream& out, std::ostream& errOut) {
    return win->RunScript(in, name, out, errOut);
  });
}
void ShowStartupError(const std::string& text) { front::ShowErrorBox("Parking", text); }
#else
void ShowStartupError(const std::string&) {}
int RunWindow(PartContext&, const std::function<int(const ScriptRunner&)>&) {
  std::cerr << "parking: no window in this build; run with --headless\n";
  return 2;
}
#endif

}  // namespace app
