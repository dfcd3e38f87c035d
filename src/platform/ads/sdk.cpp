/*
 * Creates ads, passes their requests to a local ad network and brings the resulting work back to
 * the main thread. The Sdk owns the network, while ads hold it weakly, so a call on an ad that
 * outlives the network does nothing. Event handlers run on the network's thread and queue
 * main-thread work with ExecuteInUpdate. Frame lets the network catch up and then runs that queue,
 * which is also how the app-open manager learns that its ad has finished.
 */
#include "platform/ads/sdk.h"

#include "platform/ads/local_network.h"
#include "platform/engine/services.h"

namespace eng::ads {

namespace {
// Indexed by the Format value, so the order must follow the enum.
const char* const kFormatNames[kFormatCount] = {"banner", "interstitial", "rewarded", "app-open"};
const char* const kStatusNames[] = {"idle", "loading", "loaded", "failed", "showing", "shown", "destroyed"};
}  // namespace

const char* FormatName(Format f) { return kFormatNames[static_cast<int>(f)]; }

// Matches whole words, case-sensitively; `out` stays untouched when none fits.
bool ParseFormat(std::string_view word, Format& out) {
  for (int i = 0; i < kFormatCount; ++i)
    if (word == kFormatNames[i]) {
      out = static_cast<Format>(i);
      return true;
    }
  return false;
}

const char* StatusName(AdStatus s) { return kStatusNames[static_cast<int>(s)]; }

// ---- ad objects -------------------------------------------------------------------

BannerView::BannerView(std::string unit, AdSize size, AdPosition position, std::weak_ptr<LocalAdNetwork> net)
    : unit_(std::move(unit)), size_(size), position_(position), net_(std::move(net)) {}

void BannerView::LoadAd(const AdRequest&) {
  // shared_from_this needs an ad already owned by a shared_ptr, which is why the Create methods
  // use make_shared.
  if (auto n = net_.lock()) n->Load(shared_from_this());
}

void BannerView::Destroy() {
  auto self = shared_from_this();  // the network may hold the last other reference
  if (auto n = net_.lock()) n->Destroy(*this);
}

FullScreenAd::FullScreenAd(Format format, std::string unit, std::weak_ptr<LocalAdNetwork> net)
    : format_(format), unit_(std::move(unit)), net_(std::move(net)) {}

void FullScreenAd::LoadAd(const AdRequest&) {
  if (auto n = net_.lock()) n->Load(shared_from_this());
}

void FullScreenAd::Show() {
  if (auto n = net_.lock()) n->Show(shared_from_this());
}

// ---- app-open ad manager ----------------------------------------------------------

void AppOpenAdManager::LoadAd() {
  auto ad = sdk_.CreateAppOpenAd(sdk_.settings().Get("ads.appOpen"));
  // Its events come on the network's thread; this manager lives on the main one.
  ad->OnAdClosed.Subscribe([this](const FullScreenAd::Ptr& a) { sdk_.ExecuteInUpdate([this, a] { Finished(a); }); });
  ad->OnAdFailedToShow.Subscribe(
      [this](const FullScreenAd::Ptr& a, const AdError&) { sdk_.ExecuteInUpdate([this, a] { Finished(a); }); });
  ad_ = ad;
  // Requested last, when both handlers are subscribed and ad_ already names this ad for Finished
  // to compare with.
  ad->LoadAd(AdRequest{});
}

void AppOpenAdManager::ShowAdIfAvailable() {
  if (!IsAdAvailable() || isShowingAd_) return;
  // Set before Show, so a second request is refused until Finished clears it, whether the ad
  // closed or failed to show.
  isShowingAd_ = true;
  ad_->Show();
}

void AppOpenAdManager::Finished(const FullScreenAd::Ptr& ad) {
  isShowingAd_ = false;
  if (ad != ad_) return;  // an older one; the current ad stays
  ad_.reset();
  LoadAd();
}

// ---- the SDK ----------------------------------------------------------------------

Sdk::Sdk(const Settings& settings, DebugLog* log)
    : settings_(settings), net_(std::make_shared<LocalAdNetwork>(settings, log)) {}

Sdk::~Sdk() {
  // No event may arrive while the rest goes.
  net_->Stop();
}

void Sdk::Initialize(std::function<void(const InitializationStatus&)> done) { net_->Initialize(std::move(done)); }

BannerView::Ptr Sdk::CreateBannerView(std::string unit, AdSize size, AdPosition position) {
  auto b = std::make_shared<BannerView>(std::move(unit), size, position, net_);
  net_->Created(b);
  return b;
}

FullScreenAd::Ptr Sdk::CreateInterstitialAd(std::string unit) {
  auto ad = std::make_shared<FullScreenAd>(Format::Interstitial, std::move(unit), net_);
  net_->Created(ad);
  return ad;
}

FullScreenAd::Ptr Sdk::CreateRewardedAd(std::string unit) {
  auto ad = std::make_shared<FullScreenAd>(Format::Rewarded, std::move(unit), net_);
  net_->Created(ad);
  return ad;
}

FullScreenAd::Ptr Sdk::CreateAppOpenAd(std::string unit) {
  auto ad = std::make_shared<FullScreenAd>(Format::AppOpen, std::move(unit), net_);
  net_->Created(ad);
  return ad;
}

void Sdk::NotifyAppState(AppState state) {
  net_->Raise([this, state] { AppStateChanged.Raise(state); });
}

AppOpenAdManager& Sdk::AppOpen() {
  // Made without a lock, so the first call belongs on the main thread, like the manager itself.
  if (!appOpen_) appOpen_ = std::make_unique<AppOpenAdManager>(*this);
  return *appOpen_;
}

void Sdk::ExecuteInUpdate(std::function<void()> fn) {
  std::lock_guard lock(queueM_);
  queue_.push_back(std::move(fn));
}

void Sdk::Frame(double realNow) {
  // Goes first so that work queued by its events runs in this same frame: a closed ad reaches
  // Finished without waiting for the next one.
  net_->Advance(realNow);
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(queueM_);
    // Swapped out under the lock but run outside it, because a function that calls ExecuteInUpdate
    // would otherwise lock queueM_ twice.
    due.swap(queue_);
  }
  // Work queued while these run waits for the next frame.
  for (auto& fn : due) fn();
}

}  // namespace eng::ads
