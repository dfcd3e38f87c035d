#pragma once
// Engine parts beyond the core (physics, the ads SDK, the window) plug into
// the world here. The game and the test harness install the same parts, in
// the same order, before the first scene loads.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/console/console.h"
#include "platform/engine/world.h"

namespace app {

struct PartContext {
  eng::World& world;
  eng::Console& console;
  eng::DebugLog& log;
  const eng::Settings& settings;
  const Options& options;
};

class Part {
 public:
  virtual ~Part() = default;
};

// Each returns nothing when its part is not built yet.
std::unique_ptr<Part> InstallPhysics(PartContext& c);  // app/install_physics.cpp
std::unique_ptr<Part> InstallAds(PartContext& c);      // app/install_ads.cpp
std::unique_ptr<Part> InstallBot(PartContext& c);      // app/install_bot.cpp: the autopilot and `bot`
// Every attempt at a level recorded, and played back (after physics, whose merged inputs it reads).
std::unique_ptr<Part> InstallReplay(PartContext& c);  // app/install_replay.cpp
// A level stands still off screen and is paused on return (after the ads SDK, whose events it hears).
std::unique_ptr<Part> InstallAwayPause(PartContext& c);  // app/install_away.cpp

// Runs a console script as Console::RunScript does: (in, name, out, err) -> exit status.
using ScriptRunner = std::function<int(std::istream&, const std::string&, std::ostream&, std::ostream&)>;
// Opens the window and runs the game in it until it quits; the exit status.
// With `script`, hands it the window's script runner instead (frames drawn).
// Without a display: a message naming --headless, and 2.
int RunWindow(PartContext& c, const std::function<int(const ScriptRunner&)>& script = nullptr);  // app/window.cpp
// A start that failed, told in a message box as well (no-op without a window).
void ShowStartupError(const std::string& text);  // app/window.cpp

inline std::vector<std::unique_ptr<Part>> InstallParts(PartContext& c) {
  std::vector<std::unique_ptr<Part>> parts;
  if (auto p = InstallPhysics(c)) parts.push_back(std::move(p));
  if (auto p = InstallAds(c)) parts.push_back(std::move(p));
  if (auto p = InstallBot(c)) parts.push_back(std::move(p));
  if (auto p = InstallReplay(c)) parts.push_back(std::move(p));
  if (auto p = InstallAwayPause(c)) parts.push_back(std::move(p));
  return parts;
}

}  // namespace app
