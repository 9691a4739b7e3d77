/*
 * A test double for the ads service that records requests as text in `calls` and leaves their
 * outcome to the test. The request methods raise no events; the test plays the network's part
 * through the `Finish` and `Fire` methods, which do. A typical round is a load request, a finished
 * load that sets the ready flag, a show that clears it and then a hidden event.
 */
#include "support/FakeAdsMediation.h"

#include <algorithm>

namespace testing_support {

// The log entry leaves out the key, unlike the user id below, so a test that cares about the value
// reads `sdkKey`.
void FakeAdsMediation::SetSdkKey(const std::string& key) {
  sdkKey = key;
  calls.push_back("SetSdkKey");
}

void FakeAdsMediation::SetUserId(const std::string& id) {
  userId = id;
  calls.push_back("SetUserId:" + id);
}

void FakeAdsMediation::SetHasUserConsent(bool value) {
  consent = value;
  calls.push_back(std::string("SetHasUserConsent:") + (value ? "true" : "false"));
}

// Leaves `initialized` alone until `FinishInitialization`, so a test can examine the time in
// between.
void FakeAdsMediation::InitializeSdk() {
  calls.push_back("InitializeSdk");
}

void FakeAdsMediation::LoadInterstitial(const std::string& adUnitId) {
  calls.push_back("LoadInterstitial:" + adUnitId);
}

// Clears the flag whether or not an ad was ready, so another finished load is needed before one
// counts as ready again.
void FakeAdsMediation::ShowInterstitial(const std::string& adUnitId) {
  interstitialReady = false;
  calls.push_back("ShowInterstitial:" + adUnitId);
}

void FakeAdsMediation::LoadRewardedAd(const std::string& adUnitId) {
  calls.push_back("LoadRewardedAd:" + adUnitId);
}

void FakeAdsMediation::ShowRewardedAd(const std::string& adUnitId) {
  rewardedReady = false;
  calls.push_back("ShowRewardedAd:" + adUnitId);
}

// Creating a banner does not make it visible; `bannerVisible` changes only in `ShowBanner` and
// `HideBanner`.
void FakeAdsMediation::CreateBanner(const std::string& adUnitId, eng::BannerPosition position) {
  calls.push_back("CreateBanner:" + adUnitId +
                  (position == eng::BannerPosition::BottomCenter ? "@bottom-centre" : "@other"));
}

void FakeAdsMediation::ShowBanner(const std::string& adUnitId) {
  bannerVisible = true;
  calls.push_back("ShowBanner:" + adUnitId);
}

void FakeAdsMediation::HideBanner(const std::string& adUnitId) {
  bannerVisible = false;
  calls.push_back("HideBanner:" + adUnitId);
}

// The flag is set before the event, so handlers already see the service as initialized.
void FakeAdsMediation::FinishInitialization() {
  initialized = true;
  OnSdkInitializedEvent.Raise();
}

// A failure leaves the ready flag as it was. On success the flag is set first, so a handler may
// show the ad at once.
void FakeAdsMediation::FinishInterstitialLoad(bool success, const std::string& adUnitId) {
  if (!success) {
    OnInterstitialLoadFailedEvent.Raise(adUnitId, eng::AdError{204, "No fill"});
    return;
  }
  interstitialReady = true;
  OnInterstitialLoadedEvent.Raise(adUnitId, eng::AdInfo{adUnitId, "FakeNetwork", 0});
}

void FakeAdsMediation::FinishRewardedLoad(bool success, const std::string& adUnitId) {
  if (!success) {
    OnRewardedAdLoadFailedEvent.Raise(adUnitId, eng::AdError{204, "No fill"});
    return;
  }
  rewardedReady = true;
  OnRewardedAdLoadedEvent.Raise(adUnitId, eng::AdInfo{adUnitId, "FakeNetwork", 0});
}

void FakeAdsMediation::FireInterstitialHidden(const std::string& adUnitId) {
  OnInterstitialHiddenEvent.Raise(adUnitId, eng::AdInfo{adUnitId, "FakeNetwork", 0});
}

void FakeAdsMediation::FireInterstitialDisplayFailed(const std::string& adUnitId) {
  OnInterstitialAdFailedToDisplayEvent.Raise(adUnitId, eng::AdError{-23, "display failed"},
                                             eng::AdInfo{adUnitId, "FakeNetwork", 0});
}

void FakeAdsMediation::FireRewardedHidden(const std::string& adUnitId) {
  OnRewardedAdHiddenEvent.Raise(adUnitId, eng::AdInfo{adUnitId, "FakeNetwork", 0});
}

// Separate from the hidden event, so a test can grant the reward before or after closing, or not
// at all.
void FakeAdsMediation::FireReward(const std::string& adUnitId) {
  OnRewardedAdReceivedRewardEvent.Raise(adUnitId, eng::AdReward{"reward", 1},
                                        eng::AdInfo{adUnitId, "FakeNetwork", 0});
}

// A format other than the two named ones counts as a banner.
void FakeAdsMediation::FireRevenue(std::string_view format, const eng::AdInfo& info) {
  if (format == "Interstitial")
    OnInterstitialAdRevenuePaidEvent.Raise(info.adUnitId, info);
  else if (format == "Rewarded")
    OnRewardedAdRevenuePaidEvent.Raise(info.adUnitId, info);
  else
    OnBannerAdRevenuePaidEvent.Raise(info.adUnitId, info);
}

// Matches whole entries: "ShowInterstitial" alone finds nothing, since the entry goes on with a
// colon and the ad unit id.
size_t FakeAdsMediation::Count(std::string_view call) const {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

}  // namespace testing_support
