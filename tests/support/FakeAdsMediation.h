/*
 * Lets tests play the ad mediation SDK. The program drives the overridden interface, and the test
 * reads the public fields to see what it was told. The state queries answer straight from those
 * fields, so a test can set readiness by hand as well as through the helpers. All of it is plain
 * unlocked state, which is why everything must stay on one thread.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/AdMediation.h"

namespace testing_support {

// Records what the program asks of the mediation SDK; tests answer for the SDK
// through the Finish and Fire helpers, on the test's (main) thread.
class FakeAdsMediation : public eng::AdMediation {
 public:
  // Every call in order, as "Name" or "Name:argument" ("LoadInterstitial:unit-is").
  std::vector<std::string> calls;
  std::string sdkKey;
  std::string userId;
  bool consent = false;
  bool initialized = false;
  bool interstitialReady = false;
  bool rewardedReady = false;
  bool bannerVisible = false;

  std::string PlatformName() const override { return "FakeMediation"; }
  void SetSdkKey(const std::string& key) override;
  void SetUserId(const std::string& id) override;
  void SetHasUserConsent(bool value) override;
  void InitializeSdk() override;
  bool IsInitialized() const override { return initialized; }

  void LoadInterstitial(const std::string& adUnitId) override;
  // The ad unit id is ignored: one flag answers for whichever interstitial unit is asked about.
  bool IsInterstitialReady(const std::string&) const override { return interstitialReady; }
  void ShowInterstitial(const std::string& adUnitId) override;

  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string&) const override { return rewardedReady; }
  void ShowRewardedAd(const std::string& adUnitId) override;

  void CreateBanner(const std::string& adUnitId, eng::BannerPosition position) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;

  // The SDK's side.
  void FinishInitialization();
  // A test whose program uses another interstitial unit must pass that id, as the default is
  // fixed.
  void FinishInterstitialLoad(bool success, const std::string& adUnitId = "unit-is");
  void FinishRewardedLoad(bool success, const std::string& adUnitId = "unit-rv");
  void FireInterstitialHidden(const std::string& adUnitId = "unit-is");
  void FireInterstitialDisplayFailed(const std::string& adUnitId = "unit-is");
  void FireRewardedHidden(const std::string& adUnitId = "unit-rv");
  void FireReward(const std::string& adUnitId = "unit-rv");
  void FireRevenue(std::string_view format, const eng::AdInfo& info);

  size_t Count(std::string_view call) const;
  // Empties only the record; flags, key and user id keep their values, so later calls can be
  // checked without setting up again.
  void ClearCalls() { calls.clear(); }
};

}  // namespace testing_support
