#pragma once
// The level's running clock: it starts when the player's car comes into play,
// counts only driving time (not paused, under an ad or in the background),
// stops at the park, shows against the level's par time in the HUD, and keeps
// each level's best time, shown on the complete panel.
#include <cstdint>
#include <string>

#include "platform/engine/components.h"
#include "platform/engine/world.h"

namespace level {

// "m:ss.d", as the HUD shows a time.
std::string FormatTime(double seconds);

class LevelClock final : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> clock, parText;      // HUD
  eng::Ref<eng::Text> timeText, bestText;  // complete panel
  float elapsed = 0;                       // seconds of game time the car has been in play
  float par = 0;                           // the level's par time; 0 when it has none
  float best = 0;                          // best time of this level before this run; 0 none
  bool running = false;
  eng::Color overPar{1.0f, 0.35f, 0.3f, 1};

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void Describe(eng::TypeBuilder<LevelClock>& t);

  // The running level's time so far and its par (0: none). False when no
  // level clock runs. The parking rating reads it at the park.
  static bool Times(double& elapsedSeconds, double& parSeconds);

 private:
  static inline eng::Ref<LevelClock> current_;
  bool prepared_ = false, started_ = false, finished_ = false;
  bool background_ = false;  // the app is off screen
  size_t appState_ = 0;      // our AppStateChanged subscription; 0 none
  eng::Color normal_{1, 1, 1, 1};
  void Prepare();
  void Finish();
  void ShowClock();
};

// What a level file says about its level beyond its objects.
class LevelInfo final : public eng::Component {
 public:
  float parTime = 0;  // seconds a good drive takes; 0 none
  static void Describe(eng::TypeBuilder<LevelInfo>& t);
};

// The par time of a level object: a "parTime" field (seconds) on one of its
// components; 0 when it has none.
float ParTimeOf(const eng::Object& level);

}  // namespace level

using LevelClock = level::LevelClock;
using LevelInfo = level::LevelInfo;
