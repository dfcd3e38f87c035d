#include "platform/front/window/page.h"

#include "platform/front/front.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <sstream>
#include <string>

#include "platform/engine/catalogue.h"
#include "platform/engine/notices.h"
#include "platform/store/sqlite_prefs.h"
#endif

namespace front {

#ifdef __EMSCRIPTEN__

namespace {

Window* gWindow = nullptr;
std::string gOut, gErr;

void OneFrame(void*) {
  if (gWindow && !gWindow->Frame()) {
    emscripten_cancel_main_loop();
    gWindow = nullptr;
    MAIN_THREAD_EM_ASM({
      if (Module.onGameEnded) Module.onGameEnded();
    });
  }
}

void StoreWrote() {
  MAIN_THREAD_ASYNC_EM_ASM({
    if (Module.saveWritten) Module.saveWritten();
  });
}

// Before any store opens: the store is made before the window.
[[maybe_unused]] const bool kHooked = (eng::SetStoreCommitHook(&StoreWrote), true);

}  // namespace

int RunFrames(Window& w) {
  gWindow = &w;
  MAIN_THREAD_EM_ASM({
    if (Module.onGameRunning) Module.onGameRunning();
  });
  // 0 fps: the browser's animation frames; true: main() stops here for good,
  // so the game's objects on its stack live on.
  emscripten_set_main_loop_arg(OneFrame, nullptr, 0, true);
  return 0;
}

#else

int RunFrames(Window& w) {
  while (w.Frame()) {}
  return 0;
}

#endif

}  // namespace front

#ifdef __EMSCRIPTEN__
extern "C" {

// A console script run in the window; its status. Output: parking_web_script_output.
EMSCRIPTEN_KEEPALIVE int parking_web_run_script(const char* text) {
  front::gOut.clear();
  front::gErr.clear();
  if (!front::gWindow) {
    front::gErr = "parking: the game has ended\n";
    return 2;
  }
  std::istringstream in(text ? text : "");
  std::ostringstream out, err;
  int status = front::gWindow->RunScript(in, "<page>", out, err);
  front::gOut = out.str();
  front::gErr = err.str();
  return status;
}

// The last script's standard output (0) or errors (1).
EMSCRIPTEN_KEEPALIVE const char* parking_web_script_output(int which) {
  return which == 0 ? front::gOut.c_str() : front::gErr.c_str();
}

EMSCRIPTEN_KEEPALIVE void parking_web_notice(const char* text) { eng::Notices::Get().Post(text ? text : ""); }

// The page's prompt for a phone held upright, in the language the game shows.
EMSCRIPTEN_KEEPALIVE const char* parking_web_turn_words() {
  static std::string words;
  words = eng::ShownWords().Translate(N_("Turn your phone sideways to play"));
  return words.c_str();
}

// The tab was hidden (1) or shown again (0): the app leaves and comes back,
// and one frame hears it before the browser stops the frames.
EMSCRIPTEN_KEEPALIVE void parking_web_pause(int hidden) {
  if (!front::gWindow) return;
  front::gWindow->PushAppState(hidden == 0);
  front::OneFrame(nullptr);
}

// The browser's back button: the phone's back key, which arrives as Escape.
EMSCRIPTEN_KEEPALIVE void parking_web_back() {
  if (!front::gWindow) return;
  front::gWindow->PushKey("Escape", true);
  front::gWindow->PushKey("Escape", false);
}

}  // extern "C"
#endif
