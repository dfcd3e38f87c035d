#pragma once
// Records every attempt at a level and plays a recording back. An attempt
// runs from the first frame after its scene loads until the level is parked
// or failed, the scene goes, or ten minutes pass. Playing one sets the start
// state it kept, loads its scene and runs its frames with its frame times,
// writing its inputs over the merged controls: the same bits come out.
#include <functional>
#include <optional>
#include <string>

#include "level/recording.h"
#include "platform/engine/world.h"
#include "progress/modes.h"

namespace level {

class Replays final : public eng::System {
 public:
  // Installed after the vehicle system, whose merge of the inputs it reads
  // (recording) or overwrites (playing).
  Replays(eng::World& w, std::string version);

  void BeforeFrame(eng::World& w) override;
  void AfterUpdate(eng::World& w) override;
  void OnSceneUnloaded(eng::World& w) override;

  // The last attempt that ended, else the one going on (none before a level).
  const Recording* last() const;
  // Plays `r` through to its end. `out` tells the frames played; false, with
  // `err`, when the car did not end bit for bit where the recording did.
  bool Play(const Recording& r, std::string& out, std::string& err);
  bool playing() const { return playing_ != nullptr; }

  // The same, a frame at a time as the world's frames come (a playback on
  // the screen): Begin sets the start state and loads the scene; each frame
  // then plays the next recorded one, run by PlayFrame(); End tells
  // whether the car ended where it did (false with `err` if not, or when
  // skipped before the end, which `out` then says).
  bool Begin(const Recording& r, std::string& err);
  bool playedOut() const { return playing_ && frame_ >= playing_->frames.size(); }
  float nextFrameTime() const;
  // Runs the world's next frame with the recorded frame's time and time scale.
  void PlayFrame();
  // PlayFrame to the end, or until the world has been held paused for 10 s.
  void PlayThrough();
  // True while the recorded car stands still (the level's intro, a pause).
  bool standing() const;
  bool End(std::string& out, std::string& err);
  // A playback shown to the player: a camera of its own cutting between a
  // chase view, a low side view and the top view, the level's own HUD
  // hidden, a REPLAY mark and SKIP. Set before Begin.
  void SetCinematic(bool on) { cinematic_ = on; }
  void Skip() { skipped_ = true; }
  bool skipped() const { return skipped_; }

  // WATCH pressed on the complete panel: `fn` (the game's world of its own
  // for the playback) hears it with the park.
  void OnWatch(std::function<void(const Recording&)> fn) { onWatch_ = std::move(fn); }
  void Watch();

  // Where the best park of each level is kept as a ghost, beside the store;
  // empty (a test's world): no ghosts.
  void SetGhostFolder(std::string dir) { ghostFolder_ = std::move(dir); }
  std::string GhostPath(const progress::ModeInfo& m, int32_t level) const;

 private:
  void Finish(bool parked = false);
  void StartAttempt(eng::World& w);
  void KeepIfBest(const Recording& r);
  void LoadGhost(eng::World& w, const progress::ModeInfo& m);
  void MakeCinematic(eng::World& w);
  void Film(eng::World& w);

  eng::World& w_;
  std::string version_;
  std::optional<Recording> last_;
  std::optional<Recording> cur_;
  Recording start_;       // the start state taken as the scene began to load
  bool pending_ = false;  // a scene loaded: the next frame starts an attempt
  bool seenLevel_ = false;
  bool capped_ = false;
  std::string ghostFolder_;
  std::optional<Recording> ghost_;  // the best park, played beside the car
  eng::ObjRef ghostCar_;
  std::optional<Recording> played_;  // a copy: the last attempt may be replaced while it plays
  const Recording* playing_ = nullptr;
  size_t frame_ = 0;
  size_t strayed_ = 0;  // the first frame whose pose strayed past the poses' rounding
  // A frame a part held paused (World::pausedBecause) runs no game time and
  // adds no frame count: it is neither recorded nor played.
  uint64_t seenFrame_ = UINT64_MAX;
  bool paused_ = false;
  bool cinematic_ = false, skipped_ = false;
  eng::ObjRef camera_, overlay_;
  int shot_ = -1;
  double shotTime_ = 0;  // recorded seconds into the current shot
  eng::Vec3 sideEye_{};  // where the low side camera stands for its shot
  std::function<void(const Recording&)> onWatch_;
};

// The buttons of a playback: WATCH on the complete panel, SKIP over the playback.
class ReplayButtons final : public eng::Behaviour {
 public:
  void Watch();
  void Skip();
  static void Describe(eng::TypeBuilder<ReplayButtons>& t) {
    t.Op("Watch", &ReplayButtons::Watch).Op("Skip", &ReplayButtons::Skip);
  }
};

// The file of a level's data, for its hash: levels/<mode folder>/<NN>.json.
uint64_t LevelHash(const progress::ModeInfo& m, int32_t level);

}  // namespace level
