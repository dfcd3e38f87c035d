#pragma once
// The mobile advertising SDK as the game sees it: initialisation, banner
// views, interstitial and rewarded ads, app-state notifications and the
// app-open ad manager that accompanies the SDK.
//
// No ad network can be reached from these machines, so every request goes to
// the local ad network (local_network.h). Like a real SDK it answers later and
// raises the ad events on its own thread: a handler that touches the game
// must hop to the main thread first, with ExecuteInUpdate.
//
// Ad objects are handed out as shared pointers. Dropping one releases it; an
// ad that is on screen, or a banner that was never destroyed, stays with the
// network until it is closed or destroyed, as a native view would.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {
class Settings;
class DebugLog;
}  // namespace eng

namespace eng::ads {

class LocalAdNetwork;
class Sdk;

enum class Format { Banner, Interstitial, Rewarded, AppOpen };
constexpr int kFormatCount = 4;
// "banner", "interstitial", "rewarded", "app-open": the console's words.
const char* FormatName(Format f);
bool ParseFormat(std::string_view word, Format& out);

enum class AdSize { Banner, MediumRectangle };  // 320 × 50 and 300 × 250
enum class AdPosition { Top, BottomRight };
enum class AppState { Background, Foreground };

// What the game asks for. It only ever sends empty ones.
struct AdRequest {
  std::vector<std::string> keywords;
  std::vector<std::pair<std::string, std::string>> extras;
  bool empty() const { return keywords.empty() && extras.empty(); }
};

struct AdError {
  std::string message;
};

struct Reward {
  std::string type;
  double amount = 0;
};

struct InitializationStatus {
  bool ready = true;
};

// An SDK event: handlers run in the order they subscribed, on the thread that
// raises it (the network's). Subscribing from another thread is safe.
template <class... A>
class Event {
 public:
  using Handler = std::function<void(const A&...)>;
  // The returned number takes the handler off again, for a subscriber that
  // lives shorter than the SDK (a level's object).
  size_t Subscribe(Handler h) {
    std::lock_guard lock(m_);
    handlers_.push_back({++last_, std::move(h)});
    return last_;
  }
  void Unsubscribe(size_t id) {
    std::lock_guard lock(m_);
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
  }
  void Raise(const A&... a) const {
    std::vector<Entry> copy;
    {
      std::lock_guard lock(m_);
      copy = handlers_;
    }
    for (auto& e : copy) e.handler(a...);
  }
  size_t subscribers() const {
    std::lock_guard lock(m_);
    return handlers_.size();
  }

 private:
  struct Entry {
    size_t id;
    Handler handler;
  };
  mutable std::mutex m_;
  std::vector<Entry> handlers_;
  size_t last_ = 0;
};

// Where an ad object is in its life, as the network sees it.
enum class AdStatus { Idle, Loading, Loaded, Failed, Showing, Shown, Destroyed };
const char* StatusName(AdStatus s);

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  using Ptr = std::shared_ptr<BannerView>;
  BannerView(std::string unit, AdSize size, AdPosition position, std::weak_ptr<LocalAdNetwork> net);

  Event<Ptr> OnAdLoaded;
  Event<Ptr, AdError> OnAdFailedToLoad;

  // Once loaded the banner shows in its slot until it is destroyed.
  void LoadAd(const AdRequest& request);
  void Destroy();

  const std::string& adUnitId() const { return unit_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

 private:
  friend class LocalAdNetwork;
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  std::weak_ptr<LocalAdNetwork> net_;
  AdStatus status_ = AdStatus::Idle;  // guarded by the network's lock
};

// An interstitial, rewarded or app-open ad: one implementation, its format
// deciding what the network does with it.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  using Ptr = std::shared_ptr<FullScreenAd>;
  FullScreenAd(Format format, std::string unit, std::weak_ptr<LocalAdNetwork> net);

  Event<Ptr> OnAdLoaded;
  Event<Ptr, AdError> OnAdFailedToLoad;
  Event<Ptr> OnAdOpening;
  Event<Ptr> OnAdClosed;
  Event<Ptr, AdError> OnAdFailedToShow;
  Event<Ptr, Reward> OnUserEarnedReward;  // rewarded ads only

  // Set when the ad has loaded, cleared when it is shown: an ad object is
  // shown at most once.
  bool IsLoaded() const { return loaded_.load(); }
  void LoadAd(const AdRequest& request);
  // Not loaded: the failed-to-show event, and nothing on screen.
  void Show();

  Format format() const { return format_; }
  const std::string& adUnitId() const { return unit_; }

 private:
  friend class LocalAdNetwork;
  Format format_;
  std::string unit_;
  std::weak_ptr<LocalAdNetwork> net_;
  std::atomic<bool> loaded_{false};
  AdStatus status_ = AdStatus::Idle;  // guarded by the network's lock
};

using InterstitialAd = FullScreenAd;
using RewardedAd = FullScreenAd;
using AppOpenAd = FullScreenAd;

// The published sample that accompanies the SDK: one app-open ad for its own
// unit (the "ads.appOpen" setting), shown on request when it has loaded and
// none is on screen; after it closes (or fails to show) the next one loads.
// Main thread only: its own ad events hop there.
class AppOpenAdManager {
 public:
  explicit AppOpenAdManager(Sdk& sdk) : sdk_(sdk) {}
  void LoadAd();
  void ShowAdIfAvailable();
  bool IsAdAvailable() const { return ad_ && ad_->IsLoaded(); }

 private:
  void Finished(const FullScreenAd::Ptr& ad);
  Sdk& sdk_;
  FullScreenAd::Ptr ad_;
  bool isShowingAd_ = false;
};

class Sdk {
 public:
  // Settings hold the ad units and the local network's timings; `log` (may be
  // empty) hears about bad values.
  Sdk(const Settings& settings, DebugLog* log);
  ~Sdk();
  Sdk(const Sdk&) = delete;
  Sdk& operator=(const Sdk&) = delete;

  // `done` runs on the network's thread once the SDK is ready.
  void Initialize(std::function<void(const InitializationStatus&)> done);
  BannerView::Ptr CreateBannerView(std::string unit, AdSize size, AdPosition position);
  FullScreenAd::Ptr CreateInterstitialAd(std::string unit);
  FullScreenAd::Ptr CreateRewardedAd(std::string unit);
  FullScreenAd::Ptr CreateAppOpenAd(std::string unit);

  // App-state notifications, raised on the network's thread.
  Event<AppState> AppStateChanged;
  // The window's focus and minimise events (and the console) report here.
  void NotifyAppState(AppState state);

  // One app-open ad manager for the SDK (and so for the process), made on first use.
  AppOpenAdManager& AppOpen();

  // Runs `fn` on the main thread in the next frame; callable from any thread.
  void ExecuteInUpdate(std::function<void()> fn);
  // The main thread, once a frame: the network catches up with `realNow`
  // (its events raised before this returns), then the queued work runs.
  void Frame(double realNow);

  LocalAdNetwork& network() { return *net_; }
  const LocalAdNetwork& network() const { return *net_; }
  const Settings& settings() const { return settings_; }

 private:
  const Settings& settings_;
  std::shared_ptr<LocalAdNetwork> net_;
  std::unique_ptr<AppOpenAdManager> appOpen_;
  std::mutex queueM_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace eng::ads
