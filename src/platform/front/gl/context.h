#pragma once
// Platform set-up: SDL's video, the window and its GL context in the flavour
// asked for (desktop OpenGL 3.3 core, or OpenGL ES 3.0 as a phone draws), the
// window's icon, and a message box for when the game cannot start. The rest of
// front/ asks LiveGl() (gl/flavour.h) which flavour is drawing.
#include <string>

#include "platform/front/front.h"
#include "platform/front/gl/flavour.h"

struct SDL_Window;

namespace front {

// The SDL window with its current GL context; closes both when it goes.
class PlatformWindow {
 public:
  PlatformWindow() = default;
  ~PlatformWindow();
  PlatformWindow(const PlatformWindow&) = delete;
  PlatformWindow& operator=(const PlatformWindow&) = delete;

  // False with a one-line reason: no display, no window, no context of the flavour.
  bool Open(const WindowOptions& o, std::string& err);
  SDL_Window* window() const { return win_; }
  void* context() const { return gl_; }
  void DrawableSize(int& w, int& h) const;
  // Window pixels to drawable pixels (they differ on high-density screens).
  void ToDrawable(float& x, float& y) const;

 private:
  SDL_Window* win_ = nullptr;
  void* gl_ = nullptr;
  bool video_ = false;
};

// A message box over the desktop, for a start that failed (nobody reads
// standard error after a desktop entry). Quietly nothing without a display;
// returns when it is closed, or after kErrorBoxSeconds.
constexpr int kErrorBoxSeconds = 20;
void ShowErrorBox(const std::string& title, const std::string& text);

}  // namespace front
