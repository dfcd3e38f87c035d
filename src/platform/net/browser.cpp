#include "platform/net/browser.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

#include "platform/net/desktop.h"

namespace eng {

namespace {

class BrowserOpener final : public UrlOpener {
 public:
  explicit BrowserOpener(DebugLog& log) : log_(log) {}

  void Open(std::string_view url) override {
    std::string why;
    if (!IsOpenableUrl(url, why)) {
      log_.Write("open refused (" + why + ")");
      return;
    }
    std::string arg(url);
    // A new tab with no way back to the game's page (noopener); the browser
    // may block it outside a tap, which the page cannot change.
    int opened = MAIN_THREAD_EM_ASM_INT({ return window.open(UTF8ToString($0), "_blank", "noopener") ? 1 : 0; },
                                        arg.c_str());
    log_.Write((opened ? "open " : "open blocked by the browser: ") + arg);
  }

 private:
  DebugLog& log_;
};

class BrowserReachability final : public Reachability {
 public:
  bool Reachable() override {
    return MAIN_THREAD_EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
  }
};

}  // namespace

std::unique_ptr<UrlOpener> MakeBrowserUrlOpener(DebugLog& log) { return std::make_unique<BrowserOpener>(log); }
std::unique_ptr<Reachability> MakeBrowserReachability() { return std::make_unique<BrowserReachability>(); }

}  // namespace eng
#endif
