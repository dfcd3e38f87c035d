#include <atomic>
#include <memory>
#include <utility>

#include "app/parts.h"
#include "level/referee.h"
#include "platform/ads/sdk.h"
#include "platform/engine/components.h"

namespace app {

namespace {

// A level stands still while the game is off screen (the window lost focus or
// was minimised, the app went to the background: the SDK's app-state events),
// so neither its clock nor its physics run on; back on screen, its pause
// button is pressed for the player, who resumes when ready.
class AwayPause final : public Part, public eng::System {
 public:
  // The world goes before the parts, so this one is not taken out of it.
  explicit AwayPause(eng::World& w) {
    w.AddSystem(this);
    eng::ads::Sdk* sdk = w.services().ads;
    if (!sdk) return;
    // Raised on the SDK's thread.
    sdk->AppStateChanged.Subscribe(
        [away = away_](eng::ads::AppState s) { *away = s == eng::ads::AppState::Background; });
  }
  std::string PauseReason(const eng::World&) const override {
    return *away_ && InPlay() ? "the game is off screen" : "";
  }
  void BeforeFrame(eng::World& w) override {
    if (*away_) {
      pauseOnReturn_ = pauseOnReturn_ || InPlay();
      return;
    }
    if (!std::exchange(pauseOnReturn_, false) || !InPlay()) return;
    for (const auto& o : w.objects()) {
      auto* b = o->Get<eng::Button>();
      if (b && o->activeInHierarchy() && b->onClick.op && b->onClick.op->name == "Pause" && b->Press()) return;
    }
  }

 private:
  static bool InPlay() {
    const level::Referee* r = level::Referee::current.get();
    return r && r->object().activeInHierarchy();
  }
  std::shared_ptr<std::atomic<bool>> away_ = std::make_shared<std::atomic<bool>>(false);
  bool pauseOnReturn_ = false;
};
}  // namespace

std::unique_ptr<Part> InstallAwayPause(PartContext& c) { return std::make_unique<AwayPause>(c.world); }

}  // namespace app
