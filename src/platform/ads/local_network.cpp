/*
 * Main-thread calls queue timed jobs, and one worker thread runs those that have come due. Advance
 * moves the clock, asks for a round and blocks until Run has no due job left. Load and Show settle
 * success or failure at once under m_, while their events are raised later from jobs with the lock
 * released, so handlers may call back into the network. A pending load holds its ad weakly,
 * whereas the ad on screen and the created banners are owned here until closed, destroyed or
 * stopped.
 */
#include "platform/ads/local_network.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/engine/registry.h"
#include "platform/engine/services.h"

namespace eng::ads {

namespace {

// What the network does with each kind of ad.
struct Kind {
  const char* article;     // for "an interstitial ad is on screen"
  const char* pictureKey;  // the house ad's picture
  const char* picture;
  const char* closeAfterKey;  // seconds before the close button shows
  double closeAfter;
  const char* rewardKey;  // seconds a rewarded ad plays before it grants the reward
  double rewardAfter;
};
// Rows must follow the order of Format, whose value is the index in KindOf. A null closeAfterKey
// means no countdown, and a null rewardKey marks a kind that grants no reward.
const Kind kKinds[kFormatCount] = {
    /* banner */ {"a", "ads.house.banner", "house_banner", nullptr, 0, nullptr, 0},
    /* interstitial */
    {"an", "ads.house.interstitial", "house_interstitial", "ads.network.interstitialCloseAfter", 5, nullptr, 0},
    /* rewarded */ {"a", "ads.house.rewarded", "house_rewarded", nullptr, 0, "ads.network.rewardedLength", 15},
    /* app-open */ {"an", "ads.house.appOpen", "house_appopen", nullptr, 0, nullptr, 0},
};
const Kind& KindOf(Format f) { return kKinds[static_cast<int>(f)]; }

constexpr double kLatency = 0.5;
constexpr double kSlack = 1e-6;  // sums of frame times land on the second they meant

const char* PositionName(AdPosition p) { return p == AdPosition::Top ? "top" : "bottom-right"; }
const char* SizeName(AdSize s) { return s == AdSize::Banner ? "banner" : "medium-rectangle"; }

// Seconds to one decimal, rounded up so a countdown never shows 0 early.
std::string Tenths(double s) { return FormatFloat(std::ceil(s * 10 - 1e-6) / 10); }

}  // namespace

LocalAdNetwork::LocalAdNetwork(const Settings& settings, DebugLog* log) : settings_(settings), log_(log) {
  // "ads.network.fail": "rewarded:load interstitial:show" fails the next one of each.
  std::string spec = settings_.Get("ads.network.fail");
  // Commas and spaces both separate words.
  std::replace(spec.begin(), spec.end(), ',', ' ');
  std::istringstream words(spec);
  for (std::string w; words >> w;) {
    auto colon = w.find(':');
    std::string stage = colon == std::string::npos ? "" : w.substr(colon + 1);
    Format f;
    // A malformed word is logged and skipped; the words after it still count.
    if (colon == std::string::npos || !ParseFormat(w.substr(0, colon), f) || (stage != "load" && stage != "show")) {
      if (log_) log_->Write("ads.network.fail: '" + w + "' is not <kind>:<load|show>; ignored");
      continue;
    }
    // The counts add up: "rewarded:load rewarded:load" fails the next two rewarded loads.
    ++failNext_[static_cast<int>(f)][stage == "load" ? 0 : 1];
  }
  // Started after the parsing, which can therefore fill failNext_ without the lock.
  thread_ = std::thread([this] { Run(); });
}

LocalAdNetwork::~LocalAdNetwork() { Stop(); }

// May run more than once: a second call finds no thread to join and nothing to release. It must
// not be called from an ad event handler, because those run on the thread being joined.
void LocalAdNetwork::Stop() {
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  // Run sleeps on wake_ and a blocked Advance on caughtUp_, so both need waking to see stop_.
  wake_.notify_all();
  caughtUp_.notify_all();
  if (thread_.joinable()) thread_.join();
  // Taken after the join, when no job can be running. Jobs still queued are discarded, and their
  // events are not raised.
  std::vector<Job> dropped;
  std::vector<BannerView::Ptr> banners;
  FullScreenAd::Ptr onScreen;
  {
    std::lock_guard lock(m_);
    dropped.swap(jobs_);
    banners.swap(banners_);
    onScreen.swap(onScreen_);
  }
  // Released outside the lock: their handlers' captures go with them.
}

// ---- the network's thread -----------------------------------------------------------

bool LocalAdNetwork::JobDue() const {
  // Ten frames of 0.1 add up to just under 1.0; the slack still makes a job due at 1.0 count in
  // that frame.
  for (auto& j : jobs_)
    if (j.due <= clock_ + kSlack) return true;
  return false;
}

void LocalAdNetwork::Run() {
  std::unique_lock lock(m_);
  for (;;) {
    // The last condition wakes the thread for a round even when no job is due, since Advance waits
    // for the answer.
    wake_.wait(lock, [&] { return stop_ || JobDue() || done_ != asked_; });
    if (stop_) return;
    if (JobDue()) {
      // Earliest first; equal times in the order they were posted.
      auto best = jobs_.end();
      for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
        if (it->due <= clock_ + kSlack &&
            (best == jobs_.end() || it->due < best->due || (it->due == best->due && it->order < best->order)))
          best = it;
      // The job leaves the list before the lock is released: its handler may post more jobs, and
      // growing the vector would invalidate the iterator.
      std::function<void()> run = std::move(best->run);
      jobs_.erase(best);
      lock.unlock();
      run();  // raises events: never with the lock held
      // Destroys the captures while m_ is still free, as releasing an ad or a handler may run code
      // that needs the lock.
      run = nullptr;
      lock.lock();
      // Looks again before reporting. A job with no delay posted by a handler is already due and
      // runs in the same round.
      continue;
    }
    done_ = asked_;
    caughtUp_.notify_all();
  }
}

// Negative delays count as 0. Nobody is woken here: a job posted between frames waits for the next
// Advance.
void LocalAdNetwork::Post(double delay, std::function<void()> fn) {
  jobs_.push_back({clock_ + std::max(0.0, delay), nextOrder_++, std::move(fn)});
}

// After Stop the function is dropped without being run.
void LocalAdNetwork::Raise(std::function<void()> fn) {
  std::lock_guard lock(m_);
  if (!stop_) Post(0, std::move(fn));
}

// ---- main thread ----------------------------------------------------------------------

void LocalAdNetwork::Advance(double realNow) {
  std::unique_lock lock(m_);
  if (stop_) return;
  // The clock does not run backwards, even if an earlier time is handed in.
  clock_ = std::max(clock_, realNow);
  if (!JobDue()) return;  // nothing to raise: no round trip to the thread
  uint64_t round = ++asked_;
  wake_.notify_one();
  // Waiting releases m_ so that the jobs can run. The main thread stands still meanwhile, so a
  // handler must not wait for it.
  caughtUp_.wait(lock, [&] { return stop_ || done_ >= round; });
}

// A missing text gives the fallback quietly; a negative or unreadable one is logged first. Zero is
// accepted.
double LocalAdNetwork::Seconds(const char* key, double fallback) const {
  std::string v = settings_.Get(key);
  if (v.empty()) return fallback;
  float f;
  if (!ParseFloat(v, f) || f < 0) {
    if (log_)
      log_->Write(std::string(key) + ": '" + v + "' is not a number of seconds; using " + FormatFloat(fallback));
    return fallback;
  }
  return f;
}

std::string LocalAdNetwork::Picture(Format f, AdSize size) const {
  const char* key = KindOf(f).pictureKey;
  const char* fallback = KindOf(f).picture;
  // The size matters for banners alone, which have a second picture for the medium rectangle.
  if (f == Format::Banner && size == AdSize::MediumRectangle)
    key = "ads.house.mediumRectangle", fallback = "house_rectangle";
  std::string v = settings_.Get(key);
  return v.empty() ? fallback : v;
}

void LocalAdNetwork::Initialize(std::function<void(const InitializationStatus&)> done) {
  double latency = Seconds("ads.network.latency", kLatency);
  std::lock_guard lock(m_);
  if (stop_) return;
  Post(latency, [done = std::move(done)] {
    if (done) done(InitializationStatus{});
  });
}

// Held weakly, so listing the newest ad in Describe does not keep it alive.
void LocalAdNetwork::Created(const FullScreenAd::Ptr& ad) {
  std::lock_guard lock(m_);
  latest_[static_cast<int>(ad->format())] = ad;
}

void LocalAdNetwork::Created(const BannerView::Ptr& banner) {
  std::lock_guard lock(m_);
  // Held strongly, so a banner stays in its slot even if its creator lets go of the pointer, until
  // Destroy or Stop.
  if (!stop_) banners_.push_back(banner);
}

void LocalAdNetwork::Load(const FullScreenAd::Ptr& ad) {
  // Read before locking, so looking up the setting and logging a bad value happen outside m_.
  double latency = Seconds("ads.network.latency", kLatency);
  std::lock_guard lock(m_);
  if (stop_) return;
  int& armed = failNext_[static_cast<int>(ad->format())][0];
  bool fails = armed > 0;
  // An armed failure is used up by the request, not by the answer. With one armed and two loads
  // made in a row, the first fails and the second succeeds.
  if (fails) --armed;
  ad->status_ = AdStatus::Loading;
  std::weak_ptr<FullScreenAd> weak = ad;
  Post(latency, [this, weak, fails] {
    auto a = weak.lock();
    if (!a) return;  // released before the answer came: nobody to tell
    {
      // The status changes under the lock because the main thread reads it in Describe. The event
      // follows after the unlock, so its handler can call Show straight away.
      std::lock_guard l(m_);
      a->status_ = fails ? AdStatus::Failed : AdStatus::Loaded;
      if (!fails) a->loaded_ = true;
    }
    if (fails) a->OnAdFailedToLoad.Raise(a, AdError{"No fill: the local ad network was told to fail this load"});
    else a->OnAdLoaded.Raise(a);
  });
}

void LocalAdNetwork::Load(const BannerView::Ptr& banner) {
  double latency = Seconds("ads.network.latency", kLatency);
  std::lock_guard lock(m_);
  if (stop_ || banner->status_ == AdStatus::Destroyed) return;
  int& armed = failNext_[static_cast<int>(Format::Banner)][0];
  bool fails = armed > 0;
  if (fails) --armed;
  banner->status_ = AdStatus::Loading;
  std::weak_ptr<BannerView> weak = banner;
  Post(latency, [this, weak, fails] {
    auto b = weak.lock();
    if (!b) return;
    {
      std::lock_guard l(m_);
      // The banner may have been destroyed during the latency; its answer is then dropped without
      // an event.
      if (b->status_ == AdStatus::Destroyed) return;
      b->status_ = fails ? AdStatus::Failed : AdStatus::Loaded;
    }
    if (fails) b->OnAdFailedToLoad.Raise(b, AdError{"No fill: the local ad network was told to fail this load"});
    else b->OnAdLoaded.Raise(b);
  });
}

void LocalAdNetwork::Show(const FullScreenAd::Ptr& ad) {
  const Kind& k = KindOf(ad->format());
  double closeAfter = k.closeAfterKey ? Seconds(k.closeAfterKey, k.closeAfter) : 0;
  double rewardAfter = k.rewardKey ? Seconds(k.rewardKey, k.rewardAfter) : 0;
  std::lock_guard lock(m_);
  if (stop_) return;
  // A refusal reaches the caller as an event at the next Advance. The job owns the ad, so it lives
  // until it has been told.
  auto fail = [&](const char* message) {
    Post(0, [ad, msg = std::string(message)] { ad->OnAdFailedToShow.Raise(ad, AdError{msg}); });
  };
  // The exchange uses up the load: one load allows one attempt to show, and an attempt refused
  // further down still needs a new load.
  if (!ad->loaded_.exchange(false)) return fail("The ad has not loaded");
  ad->status_ = AdStatus::Shown;
  int& armed = failNext_[static_cast<int>(ad->format())][1];
  // Checked before the screen, so an armed failure is used up even when another ad is showing.
  if (armed > 0) {
    --armed;
    return fail("The local ad network was told to fail this show");
  }
  if (onScreen_) return fail("Another ad is on screen");
  ad->status_ = AdStatus::Showing;
  onScreen_ = ad;
  shownAt_ = clock_;
  closeAfter_ = closeAfter;
  rewardEarned_ = false;
  // Zero means no reward is coming; Snapshot tests for it.
  rewardAt_ = k.rewardKey ? clock_ + rewardAfter : 0;
  ++shows_[static_cast<int>(ad->format())];
  // Tells two showings of the same ad apart. If it is closed after 3 of 15 seconds, then loaded
  // and shown again, the first showing's reward job finds the same ad on screen but an older
  // number, and grants nothing.
  uint64_t showing = ++showing_;
  // Posted before the reward job, so even with a reward length of 0 the opening is raised first:
  // equal times run in posting order.
  Post(0, [ad] { ad->OnAdOpening.Raise(ad); });
  if (k.rewardKey)
    Post(rewardAfter, [this, ad, showing] {
      {
        std::lock_guard l(m_);
        if (onScreen_ != ad || showing_ != showing) return;  // closed before the end
        rewardEarned_ = true;
      }
      ad->OnUserEarnedReward.Raise(ad, Reward{"reward", 1});
    });
}

// Leaves a pending reward job queued; it finds the ad gone and does nothing. The countdown is not
// consulted, as closeAfter_ serves the display in Snapshot.
bool LocalAdNetwork::Close() {
  std::lock_guard lock(m_);
  if (!onScreen_) return false;
  FullScreenAd::Ptr ad = std::move(onScreen_);
  onScreen_.reset();
  ad->status_ = AdStatus::Shown;
  Post(0, [ad] { ad->OnAdClosed.Raise(ad); });
  return true;
}

void LocalAdNetwork::Destroy(BannerView& banner) {
  // Declared before the lock and therefore destroyed after it. This may be the last reference to
  // the banner, so the banner must not be used once this function returns.
  BannerView::Ptr gone;  // released after the lock
  std::lock_guard lock(m_);
  // Set even when the banner is no longer listed, because a pending load checks this status before
  // it answers.
  banner.status_ = AdStatus::Destroyed;
  auto it = std::find_if(banners_.begin(), banners_.end(), [&](auto& b) { return b.get() == &banner; });
  if (it != banners_.end()) {
    gone = std::move(*it);
    banners_.erase(it);
  }
}

void LocalAdNetwork::FailNext(Format format, Stage stage) {
  std::lock_guard lock(m_);
  ++failNext_[static_cast<int>(format)][stage == Stage::Load ? 0 : 1];
}

// Returns copies, so the caller can draw without holding the lock while the network's thread goes
// on.
Screen LocalAdNetwork::Snapshot() const {
  std::lock_guard lock(m_);
  Screen s;
  for (auto& b : banners_)
    if (b->status_ == AdStatus::Loaded)
      s.banners.push_back({b->unit_, b->size_, b->position_, Picture(Format::Banner, b->size_)});
  if (onScreen_) {
    ScreenAd a;
    a.format = onScreen_->format();
    a.unit = onScreen_->adUnitId();
    a.picture = Picture(a.format, AdSize::Banner);
    a.shownFor = clock_ - shownAt_;
    // Shown at 10 with a countdown of 5, the ad has 3 seconds left at 12; from 15 on this stays 0.
    a.closeButtonIn = std::max(0.0, shownAt_ + closeAfter_ - clock_);
    a.rewardEarned = rewardEarned_;
    a.rewardIn = rewardAt_ > 0 && !rewardEarned_ ? std::max(0.0, rewardAt_ - clock_) : 0;
    s.fullScreen = a;
  }
  return s;
}

// An empty text means there is no reason to pause.
std::string LocalAdNetwork::PauseReason() const {
  std::lock_guard lock(m_);
  if (!onScreen_) return {};
  Format f = onScreen_->format();
  return std::string(KindOf(f).article) + " " + FormatName(f) + " ad is on screen (`ads close` closes it)";
}

int LocalAdNetwork::shows(Format f) const {
  std::lock_guard lock(m_);
  return shows_[static_cast<int>(f)];
}

std::string LocalAdNetwork::Describe() const {
  // Taken before locking: Snapshot locks m_ itself, and locking it twice on one thread would hang.
  Screen screen = Snapshot();
  std::lock_guard lock(m_);
  std::string out;
  for (Format f : {Format::Interstitial, Format::Rewarded, Format::AppOpen}) {
    // Reads "none" both for a kind not yet created and for one whose newest ad has been released.
    auto ad = latest_[static_cast<int>(f)].lock();
    out += std::string(FormatName(f)) + ": " + (ad ? StatusName(ad->status_) : "none") + "\n";
  }
  std::string banners;
  for (auto& b : banners_)
    banners += std::string(banners.empty() ? "" : ", ") + SizeName(b->size_) + " " + PositionName(b->position_) + " " +
               StatusName(b->status_);
  out += "banners: " + (banners.empty() ? std::string("none") : banners) + "\n";
  out += "on screen: ";
  if (!screen.fullScreen) {
    out += "none";
  } else {
    const ScreenAd& a = *screen.fullScreen;
    out += FormatName(a.format);
    // With 2.31 seconds left this prints 2.4.
    if (a.closeButtonIn > 0) out += ", close button in " + Tenths(a.closeButtonIn) + " s";
    if (a.rewardEarned) out += ", reward earned";
    else if (a.rewardIn > 0) out += ", reward in " + Tenths(a.rewardIn) + " s";
  }
  return out;
}

}  // namespace eng::ads
