#pragma once
// Records every attempt at a level and plays a recording back. An attempt
// runs from the first frame after its scene loads until the level is parked
// or failed, the scene goes, or ten minutes pass. Playing one sets the start
// state it kept, loads its scene and runs its frames with its frame times,
// writing its inputs over the merged controls: the same bits come out.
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

  // Where the best park of each level is kept as a ghost, beside the store;
  // empty (a test's world): no ghosts.
  void SetGhostFolder(std::string dir) { ghostFolder_ = std::move(dir); }
  std::string GhostPath(const progress::ModeInfo& m, int32_t level) const;

 private:
  void Finish(bool parked = false);
  void StartAttempt(eng::World& w);
  void KeepIfBest(const Recording& r);
  void LoadGhost(eng::World& w, const progress::ModeInfo& m);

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
  const Recording* playing_ = nullptr;
  size_t frame_ = 0;
};

// The file of a level's data, for its hash: levels/<mode folder>/<NN>.json.
uint64_t LevelHash(const progress::ModeInfo& m, int32_t level);

}  // namespace level
