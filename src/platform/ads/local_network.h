#pragma once
// The local ad network behind the SDK layer: it fills every request with a
// house ad after a latency, can be told to fail the next load or show of a
// kind, and raises the ad events on its own thread, as a real network's SDK
// may.
//
// Its clock is the engine's real time, handed over once a frame by Advance,
// which returns only when every event due by then has been raised. So the
// events come from another thread yet land in the same frame on every run,
// which keeps console scripts repeatable.
//
// What is on screen is kept here for the window to draw: banners in their
// slots, and at most one full-screen house ad (an interstitial whose close
// button shows after a countdown, a rewarded ad that grants its reward when
// watched to the end, an app-open ad). PauseReason names the ad on screen for
// a caller that wants to hold the game under it; Close is the close button.
//
// Settings (texts, all optional): "ads.network.latency" seconds before a
// request is answered (0.5), "ads.network.interstitialCloseAfter" seconds
// before an interstitial can be closed (5), "ads.network.rewardedLength"
// seconds a rewarded ad plays before it grants the reward (15),
// "ads.network.fail" words like "rewarded:load interstitial:show" that fail
// the next one of each at start-up, and "ads.house.<kind>" picture names.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/sdk.h"

namespace eng::ads {

enum class Stage { Load, Show };

// A plain copy of what is on screen, for drawing.
struct ScreenBanner {
  std::string unit;
  AdSize size = AdSize::Banner;
  AdPosition position = AdPosition::Top;
  std::string picture;
};
struct ScreenAd {
  Format format = Format::Interstitial;
  std::string unit;
  std::string picture;
  double shownFor = 0;       // seconds on screen
  double closeButtonIn = 0;  // seconds until the close button shows; 0: it shows
  double rewardIn = 0;       // rewarded: seconds until the reward; 0 once earned or for others
  bool rewardEarned = false;
};
struct Screen {
  std::vector<ScreenBanner> banners;  // loaded and not destroyed, oldest first
  std::optional<ScreenAd> fullScreen;
};

class LocalAdNetwork : public std::enable_shared_from_this<LocalAdNetwork> {
 public:
  LocalAdNetwork(const Settings& settings, DebugLog* log);
  ~LocalAdNetwork();
  LocalAdNetwork(const LocalAdNetwork&) = delete;
  LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;
  // Ends the network's thread; later requests are dropped.
  void Stop();

  // ---- main thread
  void Advance(double realNow);
  Screen Snapshot() const;
  // The close button: closes the full-screen ad (false when none is on screen).
  bool Close();
  void FailNext(Format format, Stage stage);
  // Non-empty while a full-screen ad is on screen.
  std::string PauseReason() const;
  // The console's `ads`: each kind's latest ad object and what is on screen.
  std::string Describe() const;
  int shows(Format f) const;  // full-screen ads that went on screen, per kind
  std::thread::id threadId() const { return thread_.get_id(); }

  // ---- what the SDK layer asks of it (main thread)
  void Initialize(std::function<void(const InitializationStatus&)> done);
  void Created(const FullScreenAd::Ptr& ad);
  void Created(const BannerView::Ptr& banner);
  void Load(const FullScreenAd::Ptr& ad);
  void Load(const BannerView::Ptr& banner);
  void Show(const FullScreenAd::Ptr& ad);
  void Destroy(BannerView& banner);
  // Runs `fn` on the network's thread at the next Advance.
  void Raise(std::function<void()> fn);

 private:
  struct Job {
    double due;
    uint64_t order;
    std::function<void()> run;
  };
  void Post(double delay, std::function<void()> fn);  // lock held
  void Run();
  bool JobDue() const;  // lock held
  double Seconds(const char* key, double fallback) const;
  std::string Picture(Format f, AdSize size) const;

  const Settings& settings_;
  DebugLog* log_;
  mutable std::mutex m_;
  std::condition_variable wake_, caughtUp_;
  std::vector<Job> jobs_;
  uint64_t nextOrder_ = 0;
  double clock_ = 0;
  uint64_t asked_ = 0, done_ = 0;  // Advance rounds asked for and finished
  bool stop_ = false;

  std::vector<BannerView::Ptr> banners_;              // created, not destroyed
  std::weak_ptr<FullScreenAd> latest_[kFormatCount];  // the newest object of each kind
  FullScreenAd::Ptr onScreen_;
  double shownAt_ = 0, closeAfter_ = 0, rewardAt_ = 0;
  bool rewardEarned_ = false;
  uint64_t showing_ = 0;  // which showing is on screen
  int failNext_[kFormatCount][2] = {};
  int shows_[kFormatCount] = {};

  std::thread thread_;  // last: started once everything else is in place
};

}  // namespace eng::ads
