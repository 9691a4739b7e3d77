/*
 * Simulates an ad SDK with random networks, revenues and delays instead of contacting a service.
 * Work that takes time is queued in pending_ with a due time, and nothing in that queue runs until
 * Poll is called, so Poll has to be called regularly. A key must be set before InitializeSdk, and
 * loads fail until its queued callback has run. A loaded ad is used up by Show, and Close then
 * raises the closing events directly.
 */
#include "engine/platform/AdMediationDesktop.h"

#include <algorithm>
#include <array>
#include <chrono>

#include <spdlog/spdlog.h>

namespace eng {

namespace {
constexpr std::array<const char*, 3> kNetworks = {"DesktopBidder", "DesktopExchange",
                                                  "DesktopNetwork"};
constexpr double kMinRevenue = 0.0005;
constexpr double kMaxRevenue = 0.02;
constexpr int kNoFill = 204;
// Shared by loads before initialisation and shows that cannot start; only the message tells them
// apart.
constexpr int kNotReady = -23;

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Without a clock in the options, time is counted in seconds from construction on the steady
// clock, which changes to the system time do not move. rng_ is seeded from options_, so options_
// has to be declared before it.
AdMediationDesktop::AdMediationDesktop(Options options)
    : options_(std::move(options)), rng_(options_.seed) {
  if (!options_.clock) {
    const double origin = SteadySeconds();
    options_.clock = [origin] { return SteadySeconds() - origin; };
  }
}

double AdMediationDesktop::Now() const {
  return options_.clock();
}

// The running order number settles ties, so callbacks due at the same time run in the order they
// were queued.
void AdMediationDesktop::At(double delay, std::function<void()> fn) {
  pending_.push_back(Pending{Now() + delay, nextOrder_++, std::move(fn)});
}

// minLatency must not exceed maxLatency, as the distribution requires.
double AdMediationDesktop::Latency() {
  return std::uniform_real_distribution<double>(options_.minLatency, options_.maxLatency)(rng_);
}

AdInfo AdMediationDesktop::MakeInfo(const std::string& adUnitId) {
  // Both ends of the integer range are included, hence the size less one. The network is drawn
  // before the revenue; swapping the draws would change what a given seed produces.
  const size_t network = std::uniform_int_distribution<size_t>(0, kNetworks.size() - 1)(rng_);
  const double revenue = std::uniform_real_distribution<double>(kMinRevenue, kMaxRevenue)(rng_);
  return AdInfo{adUnitId, kNetworks[network], revenue};
}

void AdMediationDesktop::Poll() {
  const double now = Now();
  std::vector<Pending> due;
  // Entries still in the future stay at the front. With now at 5.0, entries due at 4.2 and 5.0 are
  // taken and one due at 5.3 is kept.
  auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                     [now](const Pending& p) { return p.at > now; });
  std::move(split, pending_.end(), std::back_inserter(due));
  pending_.erase(split, pending_.end());
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.at != b.at ? a.at < b.at : a.order < b.order;
  });
  // Due callbacks have left pending_ by now, so they may queue more without upsetting this loop.
  // Whatever they add waits for a later Poll, even with a delay of 0.
  for (auto& p : due) p.fn();
}

void AdMediationDesktop::SetSdkKey(const std::string& key) {
  hasKey_ = !key.empty();
  spdlog::info("ad mediation (desktop): SDK key {}", hasKey_ ? "set" : "cleared");
}

void AdMediationDesktop::SetUserId(const std::string& userId) {
  spdlog::debug("ad mediation (desktop): user id set ({} characters)", userId.size());
}

void AdMediationDesktop::SetHasUserConsent(bool consent) {
  spdlog::debug("ad mediation (desktop): user consent {}", consent);
}

void AdMediationDesktop::InitializeSdk() {
  // A repeated call, also while the first is still under way, raises no second event.
  if (initialized_ || initializing_) return;
  if (!hasKey_) {
    spdlog::error("ad mediation (desktop): cannot initialise without an SDK key");
    return;
  }
  initializing_ = true;
  At(Latency(), [this] {
    initialized_ = true;
    spdlog::info("ad mediation (desktop): initialised");
    OnSdkInitializedEvent.Raise();
  });
}

std::map<std::string, AdMediationDesktop::Slot>& AdMediationDesktop::Slots(Format format) {
  return format == Format::Interstitial ? interstitials_ : rewarded_;
}

void AdMediationDesktop::Load(Format format, const std::string& adUnitId) {
  auto& failed =
      format == Format::Interstitial ? OnInterstitialLoadFailedEvent : OnRewardedAdLoadFailedEvent;
  if (!initialized_) {
    // Queued rather than raised here, so the caller never gets the failure from inside its own
    // load call.
    At(0, [&failed, adUnitId] {
      failed.Raise(adUnitId, AdError{kNotReady, "SDK not initialised"});
    });
    return;
  }
  Slot& slot = Slots(format)[adUnitId];
  // A load for a unit that is already loading or loaded is ignored, with no event for it.
  if (slot.loading || slot.loaded) return;
  slot.loading = true;
  // The draw lies in [0, 1): at a failure rate of 0.25, a draw of 0.1 fails and 0.6 fills.
  const bool fills = std::uniform_real_distribution<double>(0, 1)(rng_) >= options_.fillFailureRate;
  At(Latency(), [this, format, adUnitId, fills, &failed] {
    Slot& s = Slots(format)[adUnitId];
    // Cleared before any event, so a listener may ask for another load at once.
    s.loading = false;
    if (!fills) {
      failed.Raise(adUnitId, AdError{kNoFill, "No fill"});
      return;
    }
    s.loaded = MakeInfo(adUnitId);
    // A copy, because a listener may show the ad straight away, and Show resets s.loaded.
    const AdInfo info = *s.loaded;
    (format == Format::Interstitial ? OnInterstitialLoadedEvent : OnRewardedAdLoadedEvent)
        .Raise(adUnitId, info);
  });
}

void AdMediationDesktop::Show(Format format, const std::string& adUnitId) {
  Slot& slot = Slots(format)[adUnitId];
  if (showing_ || !slot.loaded) {
    auto& failed = format == Format::Interstitial ? OnInterstitialAdFailedToDisplayEvent
                                                  : OnRewardedAdFailedToDisplayEvent;
    const char* why = showing_ ? "another ad is on show" : "no ad loaded";
    At(0, [&failed, adUnitId, why] {
      failed.Raise(adUnitId, AdError{kNotReady, why}, AdInfo{adUnitId, "", 0});
    });
    return;
  }
  const AdInfo info = *slot.loaded;
  // Each load is good for one show; the unit has to be loaded again afterwards.
  slot.loaded.reset();
  const double opensAt = Now() + options_.openSeconds;
  const double runs =
      format == Format::Interstitial ? options_.interstitialSeconds : options_.rewardedSeconds;
  // Shown at 10 with 0.5 s to open and 5 s to run, an ad opens at 10.5 and ends at 15.5.
  showing_ = ShownAd{format, info, opensAt, opensAt + runs};
  auto& paid = format == Format::Interstitial ? OnInterstitialAdRevenuePaidEvent
                                              : OnRewardedAdRevenuePaidEvent;
  // Revenue falls due at opening, and closing the ad early does not cancel it.
  At(options_.openSeconds, [&paid, info] { paid.Raise(info.adUnitId, info); });
}

void AdMediationDesktop::Close() {
  if (!showing_ || Now() < showing_->opensAt) return;
  // An interstitial must run to its end, whereas a rewarded ad may be closed early at the cost of
  // its reward.
  if (showing_->format == Format::Interstitial && Now() < showing_->endsAt) return;
  Finish();
}

void AdMediationDesktop::Finish() {
  // Copied and reset before any event, so that a listener can show the next ad from inside it.
  const ShownAd shown = *showing_;
  showing_.reset();
  const std::string& unit = shown.info.adUnitId;
  if (shown.format == Format::Interstitial) {
    OnInterstitialHiddenEvent.Raise(unit, shown.info);
    return;
  }
  // The reward comes before the hidden event. For an ad ending at 40, closing at 20 raises only
  // the hidden event, closing at 41 both.
  if (Now() >= shown.endsAt)
    OnRewardedAdReceivedRewardEvent.Raise(unit, AdReward{"reward", 1}, shown.info);
  OnRewardedAdHiddenEvent.Raise(unit, shown.info);
}

void AdMediationDesktop::LoadInterstitial(const std::string& adUnitId) {
  Load(Format::Interstitial, adUnitId);
}

bool AdMediationDesktop::IsInterstitialReady(const std::string& adUnitId) const {
  auto it = interstitials_.find(adUnitId);
  // Does not look at showing_, so Show can still refuse a ready ad while another is up.
  return initialized_ && it != interstitials_.end() && it->second.loaded;
}

void AdMediationDesktop::ShowInterstitial(const std::string& adUnitId) {
  Show(Format::Interstitial, adUnitId);
}

void AdMediationDesktop::LoadRewardedAd(const std::string& adUnitId) {
  Load(Format::Rewarded, adUnitId);
}

bool AdMediationDesktop::IsRewardedAdReady(const std::string& adUnitId) const {
  auto it = rewarded_.find(adUnitId);
  return initialized_ && it != rewarded_.end() && it->second.loaded;
}

void AdMediationDesktop::ShowRewardedAd(const std::string& adUnitId) {
  Show(Format::Rewarded, adUnitId);
}

void AdMediationDesktop::CreateBanner(const std::string& adUnitId, BannerPosition) {
  banners_.insert(adUnitId);
}

void AdMediationDesktop::ShowBanner(const std::string& adUnitId) {
  if (!banners_.contains(adUnitId)) {
    spdlog::warn("ad mediation (desktop): show of a banner that was never created");
    return;
  }
  if (visibleBanners_.contains(adUnitId)) return;
  // The number marks this showing. If the banner is hidden and shown again before a queued payment
  // is due, the old callback finds a newer number and stops; otherwise two chains of payments
  // would run.
  const uint64_t generation = ++bannerGeneration_;
  visibleBanners_[adUnitId] = generation;
  At(Latency(), [this, adUnitId, generation] { PayBanner(adUnitId, generation); });
}

void AdMediationDesktop::HideBanner(const std::string& adUnitId) {
  // The queued payment stays in pending_ and ends by itself when it finds no entry.
  visibleBanners_.erase(adUnitId);
}

bool AdMediationDesktop::IsBannerVisible(const std::string& adUnitId) const {
  return visibleBanners_.contains(adUnitId);
}

std::vector<std::string> AdMediationDesktop::VisibleBanners() const {
  std::vector<std::string> units;
  for (const auto& [unit, generation] : visibleBanners_) units.push_back(unit);
  return units;
}

void AdMediationDesktop::PayBanner(const std::string& adUnitId, uint64_t generation) {
  auto it = visibleBanners_.find(adUnitId);
  if (it == visibleBanners_.end() || it->second != generation) return;
  const AdInfo info = MakeInfo(adUnitId);
  OnBannerAdRevenuePaidEvent.Raise(adUnitId, info);
  // Counted from now, not from the time this payment was due, so a late Poll shifts later payments
  // instead of bunching them.
  At(options_.bannerRefreshSeconds,
     [this, adUnitId, generation] { PayBanner(adUnitId, generation); });
}

}  // namespace eng
