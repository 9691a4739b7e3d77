#pragma once

#include <string>

#include "engine/platform/PlatformEvent.h"

namespace eng {

// What the mediation SDK tells about an ad: the network that served it and what it paid.
struct AdInfo {
  std::string adUnitId;
  std::string networkName;
  double revenue = 0;  // US dollars
};

struct AdError {
  int code = 0;
  std::string message;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

enum class BannerPosition { BottomCenter };

// The ad-mediation SDK: configuration, initialisation, interstitials, rewarded videos
// and a banner. Every notification is raised on the main thread during a frame.
class AdMediation {
 public:
  virtual ~AdMediation() = default;

  // The mediation platform's short name, as revenue reports name it.
  virtual std::string PlatformName() const = 0;

  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  virtual void SetHasUserConsent(bool consent) = 0;
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;

  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  virtual void ShowInterstitial(const std::string& adUnitId) = 0;

  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;

  using AdEvent = PlatformEvent<const std::string&, const AdInfo&>;
  using AdFailedEvent = PlatformEvent<const std::string&, const AdError&>;
  using AdDisplayFailedEvent = PlatformEvent<const std::string&, const AdError&, const AdInfo&>;
  using AdRewardEvent = PlatformEvent<const std::string&, const AdReward&, const AdInfo&>;

  PlatformEvent<> OnSdkInitializedEvent;

  AdEvent OnInterstitialLoadedEvent;
  AdFailedEvent OnInterstitialLoadFailedEvent;
  AdDisplayFailedEvent OnInterstitialAdFailedToDisplayEvent;
  AdEvent OnInterstitialHiddenEvent;
  AdEvent OnInterstitialAdRevenuePaidEvent;

  AdEvent OnRewardedAdLoadedEvent;
  AdFailedEvent OnRewardedAdLoadFailedEvent;
  AdDisplayFailedEvent OnRewardedAdFailedToDisplayEvent;
  AdEvent OnRewardedAdHiddenEvent;
  AdRewardEvent OnRewardedAdReceivedRewardEvent;
  AdEvent OnRewardedAdRevenuePaidEvent;

  AdEvent OnBannerAdRevenuePaidEvent;
};

}  // namespace eng
