#include "platform/front/gl/context.h"

#include <SDL.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/front/art/icon.h"
#include "platform/front/gl/gl.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// WebGL calls every renderer "WebKit WebGL"; the one under it comes with the
// debug-info extension where the browser gives it. Empty when it does not.
EM_JS(void, WebGlRendererInto, (char* out, int size), {
  var s = "";
  try {
    var ext = GLctx.getExtension("WEBGL_debug_renderer_info");
    if (ext) s = String(GLctx.getParameter(ext.UNMASKED_RENDERER_WEBGL) || "");
  } catch (e) {}
  stringToUTF8(s, out, size);
});
#endif

namespace front {

namespace {
GlFlavour gLive;
}  // namespace

const GlFlavour& LiveGl() { return gLive; }

bool SoftwareRenderer(std::string_view renderer) {
  std::string low(renderer);
  for (char& ch : low) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "swiftshader", "microsoft basic render"})
    if (low.find(name) != std::string::npos) return true;
  return false;
}

GlCaps ReadCaps() {
  GlCaps c;
  glGetIntegerv(GL_MAX_SAMPLES, &c.maxSamples);
  std::string gpu;
  if (const auto* r = glGetString(GL_RENDERER)) gpu = reinterpret_cast<const char*>(r);
#ifdef __EMSCRIPTEN__
  char unmasked[256] = {};
  WebGlRendererInto(unmasked, static_cast<int>(sizeof unmasked));
  if (unmasked[0]) gpu = unmasked;
#endif
  c.software = SoftwareRenderer(gpu);
  c.takesGlslEs = !GlIsDesktop() || GlHasExtension("GL_ARB_ES3_compatibility");
  return c;
}

bool PlatformWindow::Open(const WindowOptions& o, std::string& err) {
  // Touches arrive as fingers only; the mouse is handled as its own finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // A phone's back key arrives as the Escape key (Android's AC_BACK mapping).
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // ES on a desktop goes through EGL, as Mesa gives it on X11 and Wayland.
  if (o.gles) SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
#ifdef __linux__
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !(asked && *asked)) {
    err = "no display: DISPLAY is not set";
    return false;
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    err = std::string("no display: ") + SDL_GetError();
    return false;
  }
  video_ = true;
  // SDL falls back to an offscreen driver without a display; the player would
  // see nothing, so that counts as no display unless asked for by name.
  const char* drv = SDL_GetCurrentVideoDriver();
  if (drv && (std::string_view(drv) == "offscreen" || std::string_view(drv) == "dummy") && !(asked && *asked)) {
    err = "no display";
    return false;
  }
  GlFlavour want{.es = o.gles};
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, want.es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, want.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  win_ = SDL_CreateWindow("Parking", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!win_) {
    err = std::string("no window: ") + SDL_GetError();
    return false;
  }
  gl_ = SDL_GL_CreateContext(win_);
  if (!gl_) {
    err = std::string("no ") + want.name() + " context: " + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(win_, gl_);
  gLive = want;
  if (const auto* v = glGetString(GL_VERSION)) gLive.version = reinterpret_cast<const char*>(v);
  gLive.caps = ReadCaps();
  std::vector<uint8_t> icon = DrawIcon(64);
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), 64, 64, 32, 64 * 4, SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(win_, s);
    SDL_FreeSurface(s);
  }
  return true;
}

PlatformWindow::~PlatformWindow() {
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (win_) SDL_DestroyWindow(win_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  gLive = {};
}

void PlatformWindow::DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(win_, &w, &h); }

void PlatformWindow::ToDrawable(float& x, float& y) const {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(win_, &ww, &wh);
  SDL_GL_GetDrawableSize(win_, &dw, &dh);
  if (ww > 0 && wh > 0) {
    x *= static_cast<float>(dw) / ww;
    y *= static_cast<float>(dh) / wh;
  }
}

void ShowErrorBox(const std::string& title, const std::string& text) {
  const char* drv = SDL_getenv("SDL_VIDEODRIVER");
#ifdef __linux__
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !(drv && *drv)) return;
#else
  (void)drv;
#endif
  // Shown on a thread and given up after a while, so a run nobody watches
  // (a test, a script) is never held by a box that nobody will close.
  struct Box {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  };
  auto box = std::make_shared<Box>();
  std::thread([box, title, text] {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
    std::lock_guard l(box->m);
    box->done = true;
    box->cv.notify_all();
  }).detach();
  std::unique_lock l(box->m);
  box->cv.wait_for(l, std::chrono::seconds(kErrorBoxSeconds), [&] { return box->done; });
}

}  // namespace front
