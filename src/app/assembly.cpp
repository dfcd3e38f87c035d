/*
 * Chooses one set of services, the player's real ones or in-memory doubles, then builds the world,
 * console and parts on it. Either choice fills the same four slots of services_ with raw pointers
 * into objects the assembly owns. Build must come after that choice, and it completes the services
 * before the world is made from them.
 */
#include "app/assembly.h"

#include "platform/engine/stop_signals.h"
#include "platform/net/desktop.h"

namespace app {

Assembly::Assembly() = default;
Assembly::~Assembly() = default;

void Assembly::UseRealServices(std::unique_ptr<eng::PrefStore> prefs, uint64_t seed) {
  realPrefs_ = std::move(prefs);
  realRandom_ = std::make_unique<eng::SeededRandom>(seed);
  realUrl_ = eng::MakeDesktopUrlOpener(log);
  realReach_ = eng::MakeInterfaceReachability();
  prefs_ = realPrefs_.get();
  services_.prefs = prefs_;
  services_.random = realRandom_.get();
  services_.url = realUrl_.get();
  services_.reachability = realReach_.get();
}

TestDoubles& Assembly::UseDoubles() {
  doubles_ = std::make_unique<TestDoubles>();
  prefs_ = &doubles_->prefs;
  services_.prefs = prefs_;
  services_.random = &doubles_->random;
  services_.url = &doubles_->url;
  services_.reachability = &doubles_->reach;
  return *doubles_;
}

void Assembly::Build(const Setup& setup) {
  // prefs_ is null only while no services were chosen, so Build alone gives a run on the doubles.
  if (!prefs_) UseDoubles();
  options_ = setup.options;
  services_.log = &log;
  services_.quit = &quit;
  services_.settings = &settings;
  world_ = std::make_unique<eng::World>(setup.registry, services_);
  if (setup.scenes) world_->SetSceneSource(&scenes);
  console_ = std::make_unique<eng::Console>(*world_, log);
  console_->SetQuitCheck([this] { return quit.requested || eng::StopSignal() != 0; });
  if (setup.parts) {
    // context() dereferences world_ and console_, so it can't be called any earlier.
    PartContext ctx = context();
    parts_ = InstallParts(ctx);
  }
}

}  // namespace app
