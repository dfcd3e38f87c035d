#include <map>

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

// Plays `r` in a world of its own: a second assembly on a throwaway store,
// with every process-wide value the game keeps put back afterwards, so no
// key, cash, counter or flag of the game changes.
bool WatchInOwnWorld(PartContext& c, const level::Recording& r, std::string& out, std::string& err) {
  const eng::Registry& reg = c.world.registry();
  std::function<void()> putBack = reg.SaveStatics();
  eng::Ref<level::Referee> referee = level::Referee::current;
  eng::PlayerTuning tuning = eng::Tuning();
  bool ok = false;
  {
    Assembly a;
    a.UseRealServices(std::make_unique<ThrowawayPrefs>(*c.world.services().prefs), 1);
    if (auto* shipped = dynamic_cast<const eng::MapSettings*>(&c.settings)) a.settings = *shipped;
    if (!a.scenes.Open(eng::ShippedDataFolder(), err)) {
      putBack();
      return false;
    }
    Options o = c.options;
    o.headless = true;
    a.Build({.registry = reg, .options = o});
    if (auto* replays = a.world().FindSystem<level::Replays>()) ok = replays->Play(r, out, err);
  }
  putBack();
  level::Referee::current = referee;
  eng::Tuning() = tuning;
  if (ok) out = "watched: " + out;
  return ok;
}

class ReplayPart final : public Part {
 public:
  explicit ReplayPart(PartContext& c) : replays_(c.world, kVersion), ctx_(c) {
    c.world.AddSystem(&replays_);
    using Args = std::vector<std::string>;
    c.console.AddCommand("replay", [this](const Args&, std::string& out, std::string& err) {
      const level::Recording* r = replays_.last();
      if (!r) {
        err = "no attempt at a level to replay yet";
        return false;
      }
      return replays_.Play(*r, out, err);
    });
    c.console.AddCommand("watch", [this](const Args&, std::string& out, std::string& err) {
      const level::Recording* r = replays_.last();
      if (!r) {
        err = "no attempt at a level to watch yet";
        return false;
      }
      level::Recording copy = *r;
      return WatchInOwnWorld(ctx_, copy, out, err);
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
      if (!level::LoadRecording(a[0], r, err)) return false;
      return replays_.Play(r, out, err);
    });
  }

 private:
  level::Replays replays_;
  PartContext ctx_;
};
}  // namespace

// Every attempt recorded; `replay`, `record` and `play`.
std::unique_ptr<Part> InstallReplay(PartContext& c) { return std::make_unique<ReplayPart>(c); }

}  // namespace app
