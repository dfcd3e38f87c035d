#pragma once
// What the window draws over everything else: the developer console (the
// backquote key toggles it) and the newest notice from the engine's notice
// channel, shown as a toast for a few seconds.
#include <deque>
#include <string>
#include <vector>

#include "platform/console/console.h"

struct ImDrawList;
struct ImFont;
union SDL_Event;

namespace front {

constexpr double kToastSeconds = 4;

class ConsoleOverlay {
 public:
  // True when the event was the console's (the toggle key, or typing while open).
  bool Event(const SDL_Event& e);
  bool open() const { return open_; }
  // Inside the ImGui frame.
  void Draw();
  // The lines typed since the last call, run in order.
  void RunTyped(eng::Console& c);

 private:
  bool open_ = false;
  char line_[512] = {};
  std::deque<std::string> log_;
  std::vector<std::string> queue_;
};

class Toast {
 public:
  // Takes the newest notice, if one came, and draws the current one.
  void Draw(ImDrawList* dl, ImFont* font, int w, int h, double now);
  const std::string& text() const { return text_; }  // showing now, or empty

 private:
  std::string text_;
  double until_ = 0;
};

}  // namespace front
