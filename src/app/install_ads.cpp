#include "app/parts.h"
#include "platform/ads/local_network.h"
#include "platform/ads/sdk.h"

namespace app {

namespace {

// The ads SDK as the world's service, and the system that gives it the main
// thread once a frame: the local network catches up, the events it raised on
// its thread reach their handlers. The game keeps running under a full-screen
// ad (timed waits and loading bars go on); the window sends taps to the ad.
class AdsPart final : public Part, public eng::System {
 public:
  explicit AdsPart(PartContext& c) : sdk_(c.settings, &c.log) {
    c.world.servicesForSetup().ads = &sdk_;
    c.world.AddSystem(this);
    c.console.AddCommand("ads", [this](const std::vector<std::string>& a, std::string& out, std::string& err) {
      return Command(a, out, err);
    });
    // Not one of the design's words: the window's focus and minimise events, for scripts.
    c.console.Add({.name = "app-state",
                   .usage = "app-state <background|foreground>",
                   .what = "as the window losing or regaining focus",
                   .minArgs = 1,
                   .maxArgs = 1,
                   .run = [this](const eng::Console::Line& l, std::string&, std::string& err) {
                     const std::string& a = l.args[0];
                     if (a != "background" && a != "foreground") {
                       err = "usage: app-state <background|foreground>";
                       return false;
                     }
                     sdk_.NotifyAppState(a == "foreground" ? eng::ads::AppState::Foreground
                                                           : eng::ads::AppState::Background);
                     return true;
                   }});
  }
  // The world is gone by now (it goes first), so it is not touched here.

  void BeforeFrame(eng::World& w) override { sdk_.Frame(w.time().realtime); }

 private:
  bool Command(const std::vector<std::string>& a, std::string& out, std::string& err) {
    eng::ads::LocalAdNetwork& net = sdk_.network();
    if (a.empty()) {
      out = net.Describe();
      return true;
    }
    if (a[0] == "close" && a.size() == 1) {
      net.Close();  // nothing when no ad is on screen
      return true;
    }
    if (a[0] == "fail" && a.size() == 3) {
      eng::ads::Format f;
      if (!eng::ads::ParseFormat(a[1], f)) {
        err = "ads fail: the kind is banner, interstitial, rewarded or app-open, not '" + a[1] + "'";
        return false;
      }
      if (a[2] != "load" && a[2] != "show") {
        err = "ads fail: load or show, not '" + a[2] + "'";
        return false;
      }
      if (f == eng::ads::Format::Banner && a[2] == "show") {
        err = "ads fail: a banner shows once it loads; fail its load";
        return false;
      }
      net.FailNext(f, a[2] == "load" ? eng::ads::Stage::Load : eng::ads::Stage::Show);
      return true;
    }
    err = "usage: ads | ads close | ads fail <kind> <load|show>";
    return false;
  }

  eng::ads::Sdk sdk_;
};

}  // namespace

std::unique_ptr<Part> InstallAds(PartContext& c) { return std::make_unique<AdsPart>(c); }

}  // namespace app
