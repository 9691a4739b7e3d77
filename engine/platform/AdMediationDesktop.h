#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/AdMediation.h"
#include "engine/platform/Platform.h"

namespace eng {

// A stand-in for the mediation SDK on a desktop and in a browser: loads answer after
// a simulated latency, a share of them fail for lack of fill, and every shown ad pays
// a seeded revenue. A shown ad opens after a moment, runs for its time and stays on
// screen until the player closes it (AdMediationScreen draws it); a rewarded video
// closed before its end grants nothing. Notifications wait for Poll on the main thread.
class AdMediationDesktop : public AdMediation, public PolledService {
 public:
  struct Options {
    uint32_t seed = 1;
    double minLatency = 0.3;  // seconds from a load request to its answer
    double maxLatency = 1.5;
    double fillFailureRate = 0.1;
    // Seconds from a show to the ad being on screen, as an SDK takes to present it.
    double openSeconds = 0.6;
    // Seconds an ad runs before it may be closed (interstitial) or grants its reward.
    double interstitialSeconds = 5;
    double rewardedSeconds = 10;
    double bannerRefreshSeconds = 30;
    // Seconds since some fixed start; the steady clock unless a test drives it.
    std::function<double()> clock;
  };

  enum class Format { Interstitial, Rewarded };
  struct ShownAd {
    Format format;
    AdInfo info;
    double opensAt = 0;  // on the stand-in's clock
    double endsAt = 0;
  };

  explicit AdMediationDesktop(Options options);

  std::string PlatformName() const override { return "DesktopMediation"; }
  void SetSdkKey(const std::string& key) override;
  void SetUserId(const std::string& userId) override;
  void SetHasUserConsent(bool consent) override;
  void InitializeSdk() override;
  bool IsInitialized() const override { return initialized_; }

  void LoadInterstitial(const std::string& adUnitId) override;
  bool IsInterstitialReady(const std::string& adUnitId) const override;
  void ShowInterstitial(const std::string& adUnitId) override;

  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId) override;

  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;

  void Poll() override;

  // The full-screen ad asked for, from the show until it is closed; on screen from
  // its opensAt on.
  const std::optional<ShownAd>& Showing() const { return showing_; }
  // The player's close: an interstitial closes once its time is up, a rewarded video
  // at any time after it opened, granting its reward only when it has run to its end.
  void Close();
  bool IsBannerVisible(const std::string& adUnitId) const;
  // The banners on show, by unit id.
  std::vector<std::string> VisibleBanners() const;
  // Seconds on the stand-in's clock.
  double Now() const;

 private:
  struct Slot {
    bool loading = false;
    std::optional<AdInfo> loaded;
  };
  void At(double delay, std::function<void()> fn);
  double Latency();
  AdInfo MakeInfo(const std::string& adUnitId);
  void Load(Format format, const std::string& adUnitId);
  void Show(Format format, const std::string& adUnitId);
  void Finish();
  void PayBanner(const std::string& adUnitId, uint64_t generation);
  std::map<std::string, Slot>& Slots(Format format);

  struct Pending {
    double at;
    uint64_t order;
    std::function<void()> fn;
  };

  Options options_;
  std::mt19937 rng_;
  std::vector<Pending> pending_;
  uint64_t nextOrder_ = 0;
  bool hasKey_ = false;
  bool initializing_ = false;
  bool initialized_ = false;
  std::map<std::string, Slot> interstitials_;
  std::map<std::string, Slot> rewarded_;
  std::optional<ShownAd> showing_;
  std::set<std::string> banners_;
  std::map<std::string, uint64_t> visibleBanners_;  // unit id -> generation of its showing
  uint64_t bannerGeneration_ = 0;
};

}  // namespace eng
