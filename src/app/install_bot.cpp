/*
 * Adds the console command `bot`, which lets the autopilot drive and steps the game from inside
 * the command until the car parks, the pilot gives up or the time runs out. The command succeeds
 * only on a parked car; otherwise `err` says why.
 */
#include "app/parts.h"
#include "car/autopilot.h"
#include "platform/engine/registry.h"

namespace app {

namespace {
class BotPart final : public Part {
 public:
  explicit BotPart(PartContext& c) : world_(c.world), console_(c.console) {
    world_.AddSystem(&pilot_);
    console_.AddCommand("bot", [this](const std::vector<std::string>& args, std::string&, std::string& err) {
      float limit = 120;
      if (args.size() > 1 || (args.size() == 1 && (!eng::ParseFloat(args[0], limit) || limit <= 0))) {
        err = "usage: bot [seconds]";
        return false;
      }
      pilot_.Engage(world_);
      double until = world_.time().time + limit;
      // The limit counts the world's time, not the wall clock. At a time scale of 0 that time
      // would not advance and this loop might not end, hence the checks before each step.
      while (pilot_.state() == car::Autopilot::State::Driving && world_.time().time < until) {
        if (console_.quitRequested()) {
          err = "stopped: the game is quitting";
          break;
        }
        if (world_.time().timeScale <= 0) {
          err = "the time scale is 0";
          break;
        }
        if (std::string why = world_.pausedBecause(); !why.empty()) {
          err = why;
          break;
        }
        console_.Step(1);
      }
      // Read before Disengage, so the result doesn't depend on what that does to the state.
      auto st = pilot_.state();
      pilot_.Disengage(world_);
      if (st == car::Autopilot::State::Parked) return true;
      // A reason set by one of the breaks above is kept.
      if (err.empty())
        err = st == car::Autopilot::State::Driving ? "the car did not park within " + eng::FormatFloat(limit) + " s"
                                                   : pilot_.why();
      return false;
    });
  }
  // Parts outlive the world (it goes first), so nothing is handed back here.
  ~BotPart() override = default;

 private:
  eng::World& world_;
  eng::Console& console_;
  car::Autopilot pilot_;
};
}  // namespace

std::unique_ptr<Part> InstallBot(PartContext& c) { return std::make_unique<BotPart>(c); }

}  // namespace app
