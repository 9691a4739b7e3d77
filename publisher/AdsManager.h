#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/platform/AdMediation.h"
#include "publisher/AdLoadingOrder.h"
#include "publisher/AdUnitID.h"

namespace Larkspur {

// The one way the program shows ads: it configures the mediation SDK at creation,
// prepares banner, interstitial and rewarded video in the designer's order once the
// SDK is ready, keeps an interstitial loaded (retrying failed loads after 2, 4, 8 ...
// seconds) and loads rewarded videos on demand.
class AdsManager : public eng::Component {
 public:
  static AdsManager* Instance;

  bool showBannerOnLoad = false;
  AdLoadingOrder adLoadingOrder = AdLoadingOrder::Banner_Inter_Reward;
  float delayPerAdType = 3;
  eng::Ref<eng::GameObject> pannelLoading;
  // Found at creation when not set.
  std::shared_ptr<const AdUnitID> adUnitIDs;

  const char* TypeName() const override { return "AdsManager"; }
  void Visit(eng::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  void ShowInterstitial(const std::string& placement);
  void ShowRewardedVideo(std::function<void()> onRewarded, const std::string& placement);
  void ShowBanner();
  void HideBannder();
  bool IsInterstitialReady() const;
  bool IsRewardedReady() const;

  // Kept for older callers.
  void LoadInterstitialAtFirst() { LoadInterstitial(); }
  void LoadRewardedAdAtFirst() { LoadRewardedAd(); }
  void LoadBannerAtFirst() { InitializeBannerAds(); }

 private:
  void ValidateAdUnitID();
  void OnSdkInitialized();
  eng::Sequence DelayedAdLoad();
  void RunPreparationStep(int formatCode);

  void InitializeInterstitialAds();
  void LoadInterstitial();
  void OnInterstitialLoadedEvent(const std::string& adUnitId, const eng::AdInfo& info);
  void OnInterstitialFailedEvent(const std::string& adUnitId, const eng::AdError& error);
  void InterstitialFailedToDisplayEvent(const std::string& adUnitId, const eng::AdError& error,
                                        const eng::AdInfo& info);
  void OnInterstitialDismissedEvent(const std::string& adUnitId, const eng::AdInfo& info);

  void InitializeRewardedAds();
  void LoadRewardedAd();
  void OnRewardedAdLoadedEvent(const std::string& adUnitId, const eng::AdInfo& info);
  void OnRewardedAdFailedEvent(const std::string& adUnitId, const eng::AdError& error);
  void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const eng::AdError& error,
                                        const eng::AdInfo& info);
  void OnRewardedAdDismissedEvent(const std::string& adUnitId, const eng::AdInfo& info);
  void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const eng::AdReward& reward,
                                       const eng::AdInfo& info);

  void InitializeBannerAds();
  void SetLoadingPanel(bool visible);
  const std::string& UnitId(std::string AdUnitID::*id) const;
  // Whether a format may be prepared: the SDK is up and the format has its unit id.
  // Otherwise says why in the log.
  bool CanPrepare(const char* format, std::string AdUnitID::*id) const;

  // The four notifications an interstitial and a rewarded video share, and the
  // handlers the manager gives them.
  struct FullScreenEvents {
    eng::AdMediation::AdEvent& loaded;
    eng::AdMediation::AdFailedEvent& failed;
    eng::AdMediation::AdDisplayFailedEvent& displayFailed;
    eng::AdMediation::AdEvent& hidden;
  };
  struct FullScreenHandlers {
    void (AdsManager::*loaded)(const std::string&, const eng::AdInfo&);
    void (AdsManager::*failed)(const std::string&, const eng::AdError&);
    void (AdsManager::*displayFailed)(const std::string&, const eng::AdError&, const eng::AdInfo&);
    void (AdsManager::*hidden)(const std::string&, const eng::AdInfo&);
  };
  // One subscription per notification: preparing a format again replaces its
  // handlers instead of adding a second set.
  struct FullScreenSubscriptions {
    eng::Subscription loaded, failed, displayFailed, hidden;
  };
  void Listen(FullScreenSubscriptions& to, const FullScreenEvents& events,
              const FullScreenHandlers& handlers);

  std::function<void()> onRewarded;
  eng::SequenceHandle delayedLoadSequence;
  bool isBannerCreated = false;
  int retryAttempt_IS = 0;
  int retryAttempt_RV = 0;

  std::shared_ptr<eng::AdMediation> ads_;
  eng::Subscription sdkInitialized_;
  FullScreenSubscriptions interstitial_, rewarded_;
  eng::Subscription rewardedReward_;
  eng::Subscription interstitialAfterInit_, rewardedAfterInit_;
};

}  // namespace Larkspur
