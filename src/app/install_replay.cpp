#include <algorithm>
#include <map>
#include <optional>

#include "app/assembly.h"
#include "app/options.h"
#include "app/parts.h"
#include "level/referee.h"
#include "level/replay.h"
#include "platform/engine/platform.h"
#include "platform/engine/tuning.h"

namespace app {

namespace {

// The game's store seen through a sheet of its own: reads fall through to the
// store until a key is written here, and nothing written here reaches it.
class ThrowawayPrefs final : public eng::PrefStore {
 public:
  explicit ThrowawayPrefs(eng::PrefStore& under) : under_(under) {}
  int32_t GetInt(std::string_view key) override {
    auto it = own_.find(std::string(key));
    return it != own_.end() ? it->second : under_.GetInt(key);
  }
  void SetInt(std::string_view key, int32_t value) override { own_[std::string(key)] = value; }

 private:
  eng::PrefStore& under_;
  std::map<std::string, int32_t> own_;
};

// A playback in a world of its own: a second assembly on a throwaway store,
// with every process-wide value the game keeps put back when it ends, so no
// key, cash, counter or flag of the game changes.
class OwnWorld {
 public:
  // Takes the game's process-wide values, builds the world and starts `r` in it.
  bool Begin(PartContext& c, const level::Recording& r, bool cinematic, std::string& err) {
    const eng::Registry& reg = c.world.registry();
    putBack_ = reg.SaveStatics();
    referee_ = level::Referee::current;
    tuning_ = eng::Tuning();
    a_ = std::make_unique<Assembly>();
    a_->UseRealServices(std::make_unique<ThrowawayPrefs>(*c.world.services().prefs), 1);
    if (auto* shipped = dynamic_cast<const eng::MapSettings*>(&c.settings)) a_->settings = *shipped;
    if (!a_->scenes.Open(eng::ShippedDataFolder(), err)) return false;
    Options o = c.options;
    o.headless = true;
    a_->Build({.registry = reg, .options = o});
    // Its scenes read their models through the game's window, which draws it.
    a_->world().servicesForSetup().models = c.world.services().models;
    replays_ = a_->world().FindSystem<level::Replays>();
    if (!replays_) {
      err = "the playback's world records nothing";
      return false;
    }
    replays_->SetCinematic(cinematic);
    return replays_->Begin(r, err);
  }
  eng::World& world() { return a_->world(); }
  level::Replays& replays() { return *replays_; }
  bool skipped() const { return replays_ && replays_->skipped(); }
  // Tells how the playback ended, then tears its world down and puts the game's values back.
  bool End(std::string& out, std::string& err) {
    bool ok = replays_ && replays_->End(out, err);
    a_.reset();
    if (putBack_) putBack_();
    level::Referee::current = referee_;
    eng::Tuning() = tuning_;
    return ok;
  }
  ~OwnWorld() {
    if (a_) {
      std::string out, err;
      End(out, err);
    }
  }

 private:
  std::function<void()> putBack_;
  eng::Ref<level::Referee> referee_;
  eng::PlayerTuning tuning_;
  std::unique_ptr<Assembly> a_;
  level::Replays* replays_ = nullptr;
};

// While the car stands still (the level's intro, a pause) the playback runs
// this many times as fast, at most kMostFrames recorded frames to a frame on
// the screen; a park holds this long before the game comes back.
constexpr int kFastStill = 6;
constexpr int kMostFrames = 8;
constexpr float kHoldSeconds = 1.2f;

// WATCH: the park played on the screen in a world of its own, standing in
// for the game's, which stands still until it ends or is skipped.
class ReplayPart final : public Part, public eng::StandIn {
 public:
  explicit ReplayPart(PartContext& c) : replays_(c.world, kVersion), ctx_(c) {
    c.world.AddSystem(&replays_);
    replays_.OnWatch([this](const level::Recording& r) {
      if (own_ || ctx_.world.stoodIn()) return;
      watched_ = r;
      ctx_.world.SetStandIn(this);  // from the next frame on
    });
    using Args = std::vector<std::string>;
    c.console.AddCommand("replay", [this](const Args&, std::string& out, std::string& err) {
      const level::Recording* r = replays_.last();
      if (!r) {
        err = "no attempt at a level to replay yet";
        return false;
      }
      if (Busy(err)) return false;
      return replays_.Play(*r, out, err);
    });
    c.console.AddCommand("watch", [this](const Args&, std::string& out, std::string& err) {
      const level::Recording* r = replays_.last();
      if (!r) {
        err = "no attempt at a level to watch yet";
        return false;
      }
      if (Busy(err)) return false;
      level::Recording copy = *r;
      OwnWorld w;
      if (!w.Begin(ctx_, copy, false, err)) return false;
      w.replays().PlayThrough();
      bool ok = w.End(out, err);
      if (ok) out = "watched: " + out;
      return ok;
    });
    c.console.AddCommand("record", [this](const Args& a, std::string& out, std::string& err) {
      const level::Recording* r = replays_.last();
      if (!r) {
        err = "no attempt at a level to record yet";
        return false;
      }
      if (!level::SaveRecording(a[0], *r, err)) return false;
      out = "recorded " + r->mode + " " + std::to_string(r->level) + " (" + std::to_string(r->frames.size()) +
            " frames) to " + a[0];
      return true;
    });
    c.console.AddCommand("play", [this](const Args& a, std::string& out, std::string& err) {
      level::Recording r;
      if (!level::LoadRecording(a[0], r, err) || Busy(err)) return false;
      return replays_.Play(r, out, err);
    });
  }
  eng::World& shown() override { return own_ ? own_->world() : ctx_.world; }

  void Frame(float realDt) override {
    if (!own_) {
      own_ = std::make_unique<OwnWorld>();
      hold_ = ahead_ = 0;
      std::string err;
      if (!own_->Begin(ctx_, *watched_, true, err)) Stop("watch: " + err);
      return;
    }
    level::Replays& r = own_->replays();
    if (r.skipped()) return Stop({});
    if (r.playedOut()) {
      if ((hold_ += realDt) >= kHoldSeconds) Stop({});
      return;
    }
    // Recorded frames as the screen's time allows (a slower screen plays
    // several a frame), at most a few, so a stall never runs away.
    ahead_ += realDt * static_cast<float>(r.standing() ? kFastStill : 1);
    for (int n = 0; n < kMostFrames && !r.playedOut() && !r.skipped() && ahead_ >= r.nextFrameTime(); ++n) {
      ahead_ -= r.nextFrameTime();
      r.PlayFrame();
    }
    ahead_ = std::min(ahead_, r.nextFrameTime());
  }

 private:
  // The game's world runs no frames while a playback stands in for it.
  bool Busy(std::string& err) const {
    if (!ctx_.world.stoodIn()) return false;
    err = "a playback is on the screen; wait for it to end or skip it";
    return true;
  }
  // Ends the playback; a run that went apart is a fault, said in the game's log.
  void Stop(const std::string& failed) {
    std::string out, err;
    bool skipped = own_->skipped();
    if (!own_->End(out, err) && !skipped && failed.empty()) ctx_.log.Write("watch: " + err);
    if (!failed.empty()) ctx_.log.Write(failed);
    own_.reset();
    watched_.reset();
    ctx_.world.SetStandIn(nullptr);
  }

  level::Replays replays_;
  PartContext ctx_;
  std::optional<level::Recording> watched_;
  std::unique_ptr<OwnWorld> own_;
  float hold_ = 0;
  float ahead_ = 0;  // screen time not yet played
};

}  // namespace

// Every attempt recorded; `replay`, `record` and `play`.
std::unique_ptr<Part> InstallReplay(PartContext& c) { return std::make_unique<ReplayPart>(c); }

}  // namespace app
