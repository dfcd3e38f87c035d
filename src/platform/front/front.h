#pragma once
// The game window: drawing, widgets, input and sound around a world. The rest
// of the tree sees only this header; SDL, GL and ImGui stay in this folder.
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/console/console.h"
#include "platform/engine/world.h"
#include "platform/front/ui/layout.h"

namespace front {

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool mute = false;
  bool vsync = true;
  bool audio = true;  // false: no audio device at all (tests, benchmarks)
  bool gles = false;  // an OpenGL ES 3.0 context, as a phone has
  // The player's language choice "system" follows the system's locale; false
  // (scripts, tests) shows English unless a language is chosen.
  bool systemLanguage = false;
};

enum class PadButton { A, B, Start, Up, Down, Left, Right };

class Window {
 public:
  // Nullptr with a one-line reason when no display or GL context of the flavour can be had.
  static std::unique_ptr<Window> Open(eng::World& w, eng::Console& c, const WindowOptions& o, std::string& err);
  virtual ~Window() = default;

  // One frame: input, the world's frame, sound, drawing, then the console
  // lines typed in the window. False once the game asked to quit.
  virtual bool Frame() = 0;
  // Runs frames until the game quits; the exit status.
  virtual int Run() = 0;
  // Frame time used instead of the real one (0: real time). Tests use it.
  virtual void SetFixedFrameTime(float seconds) = 0;
  // Every world frame is drawn, also those the console runs; false leaves the
  // screen as it is (timing the world alone).
  virtual void SetDrawing(bool on) = 0;
  // Runs a console script in this window: its frames are drawn frames at the
  // console's frame time, `screenshot` saves them. The script's exit status.
  virtual int RunScript(std::istream& in, const std::string& name, std::ostream& out, std::ostream& err) = 0;

  // Draws the current state (no world frame) and saves it as PNG.
  virtual bool Screenshot(const std::string& path, std::string& err) = 0;
  // Only clears and swaps: the floor a drawn frame is measured against.
  virtual void ClearAndSwap() = 0;
  // Draws the current state and swaps, without running the world.
  virtual void Draw() = 0;

  // Queues a finger press and release at pixel (x, y) as the touch screen would.
  virtual void PushTap(float x, float y) = 0;
  virtual void PushFinger(int64_t finger, int kind /*0 down 1 move 2 up*/, float x, float y) = 0;
  // Queues the window system's focus (true) or minimise (false) event.
  virtual void PushAppState(bool foreground) = 0;
  // Queues a game pad's button or a key (named as on the keyboard: "Up",
  // "Return", "Escape", "W") as the device would send it.
  virtual void PushPadButton(PadButton b, bool down) = 0;
  virtual void PushKey(const std::string& name, bool down) = 0;
  // The button the pad's and keys' focus is on (nothing when none is), for tests.
  virtual const eng::Object* FocusedButton() = 0;
  // F11 and Alt+Enter switch it.
  virtual bool fullscreen() const = 0;
  virtual int width() const = 0;  // drawable pixels
  virtual int height() const = 0;
  virtual uint64_t framesDrawn() const = 0;
  // "GL renderer <name>, quality tier <tier>, screen <w>x<h>": what a report
  // of a problem on a player's machine needs to know of it.
  virtual std::string Describe() const = 0;
};

}  // namespace front
