#include "app/options.h"
#include "app/parts.h"
#include "level/replay.h"

namespace app {

namespace {
class ReplayPart final : public Part {
 public:
  explicit ReplayPart(PartContext& c) : replays_(c.world, kVersion) {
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
};
}  // namespace

// Every attempt recorded; `replay`, `record` and `play`.
std::unique_ptr<Part> InstallReplay(PartContext& c) { return std::make_unique<ReplayPart>(c); }

}  // namespace app
