#include "publisher/AdsManager.h"

#include <array>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Scene.h"
#include "engine/platform/Attribution.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformPump.h"
#include "publisher/EventsManager.h"
#include "publisher/PublisherSettings.h"
#include "publisher/Tidemark.h"

namespace Larkspur {

AdsManager* AdsManager::Instance = nullptr;

namespace {
// These codes are what AdLoadingStep yields for a position in the order, and RunPreparationStep
// switches on them, so both sides must keep the same numbering.
constexpr int kBanner = 0;
constexpr int kInterstitial = 1;
constexpr int kRewarded = 2;

// 2, 4, 8, 16 ... seconds after the first, second, third ... failure in a row.
float RetryDelay(int attempt) {
  // Computes 1 x 2^attempt. Both failure handlers count up before calling, so the first failure
  // passes 1 and waits 2 seconds, and the fifth waits 32.
  return std::ldexp(1.0f, attempt);
}
}  // namespace

// adUnitIDs is not visited; it is either assigned by code before Awake or found by
// ValidateAdUnitID.
void AdsManager::Visit(eng::FieldVisitor& v) {
  v.Field("showBannerOnLoad", showBannerOnLoad);
  v.Field("adLoadingOrder", adLoadingOrder);
  v.Field("delayPerAdType", delayPerAdType);
  v.Field("pannelLoading", pannelLoading);
}

void AdsManager::Awake() {
  // A second manager removes only its own component, not its game object, and returns before it
  // touches the SDK or Instance.
  if (Instance && Instance != this) {
    scene().Destroy(this);
    return;
  }
  Instance = this;
  scene().System<eng::PlatformPump>();
  ads_ = eng::Platform::Ads();
  ValidateAdUnitID();
  // Subscribed before InitializeSdk below, so the event is caught even if the SDK raises it during
  // that call.
  sdkInitialized_ = ads_->OnSdkInitializedEvent.Subscribe([this] { OnSdkInitialized(); });

  const std::string customUserId = Tidemark::CustomUserID();
  eng::Platform::AttributionSdk()->SetCustomerUserId(customUserId);

  const auto& key = PublisherSettings::Get().adSdkKey;
  // Without a key the SDK is not started here. ads_ is already set by then, so later show calls
  // reach their IsInitialized check and end with a warning.
  if (!key) {
    spdlog::error("AdsManager: the publisher settings have no valid \"adSdkKey\"; ads stay off");
    return;
  }
  // Key, user id and consent are all handed over before initialization starts.
  ads_->SetSdkKey(*key);
  ads_->SetUserId(customUserId);
  ads_->SetHasUserConsent(true);
  ads_->InitializeSdk();
}

void AdsManager::OnDestroy() {
  // The check matters for a rejected duplicate: its destruction must not clear the pointer to the
  // manager that stays.
  if (Instance == this) Instance = nullptr;
}

// Settles which ad unit object to use: one already assigned wins, then the single loaded one, then
// one loaded on request. With two or more loaded the choice is ambiguous, so adUnitIDs stays null,
// UnitId returns empty text and each preparation step skips its format with a warning.
void AdsManager::ValidateAdUnitID() {
  if (adUnitIDs) return;
  const auto loaded = AdUnitID::Loaded();
  if (loaded.size() == 1) {
    adUnitIDs = loaded.front();
  } else if (loaded.empty()) {
    adUnitIDs = AdUnitID::Load();
  } else {
    spdlog::error("There should only be 1 Ad unit ID object");
  }
}

const std::string& AdsManager::UnitId(std::string AdUnitID::*id) const {
  // Static because the function returns a reference, which must stay valid after the return when
  // there is no ad unit object.
  static const std::string none;
  return adUnitIDs ? (*adUnitIDs).*id : none;
}

void AdsManager::OnSdkInitialized() {
  ads_->SetHasUserConsent(true);
  // Stops a sequence still running from an earlier initialized event, so two of them never prepare
  // formats side by side.
  StopSequence(delayedLoadSequence);
  delayedLoadSequence = StartSequence(DelayedAdLoad());
}

eng::Sequence AdsManager::DelayedAdLoad() {
  // Copied once so that all three steps follow the same order even if the field changes during the
  // waits. With the default delay of 3 the steps run at about 0, 3 and 6 seconds.
  const AdLoadingOrder order = adLoadingOrder;
  RunPreparationStep(AdLoadingStep(order, 0));
  co_await eng::WaitSeconds{delayPerAdType};
  RunPreparationStep(AdLoadingStep(order, 1));
  co_await eng::WaitSeconds{delayPerAdType};
  RunPreparationStep(AdLoadingStep(order, 2));
  // Drops the handle of the finished sequence, so the next OnSdkInitialized has no old one to
  // stop.
  delayedLoadSequence = {};
}

void AdsManager::RunPreparationStep(int formatCode) {
  // Each case returns on its own. A format that cannot be prepared only logs a warning, so the
  // sequence still goes on to the next step.
  switch (formatCode) {
    case kBanner:
      InitializeBannerAds();
      return;
    case kInterstitial:
      InitializeInterstitialAds();
      return;
    case kRewarded:
      InitializeRewardedAds();
      return;
    default:
      // Only a hand-edited order can carry the unused code 3.
      spdlog::warn("AdsManager: adLoadingOrder {} names no ad format; step skipped",
                   static_cast<int>(adLoadingOrder));
  }
}

void AdsManager::SetLoadingPanel(bool visible) {
  // The panel is optional; with none assigned, or once it is gone, the call does nothing.
  if (auto* panel = pannelLoading.Get()) panel->SetActive(visible);
}

// Preparing a format

bool AdsManager::CanPrepare(const char* format, std::string AdUnitID::*id) const {
  if (!ads_->IsInitialized()) {
    spdlog::warn("AdsManager: the ad SDK must be initialised before {} ads are prepared", format);
    return false;
  }
  if (UnitId(id).empty()) {
    spdlog::warn("Trying to initialize <color=blue>{}</color> Ad with EMPTY Ad Unit ID!", format);
    return false;
  }
  return true;
}

void AdsManager::Listen(FullScreenSubscriptions& to, const FullScreenEvents& events,
                        const FullScreenHandlers& handlers) {
  to.loaded = events.loaded.Subscribe(
      [this, h = handlers.loaded](const std::string& id, const eng::AdInfo& info) {
        (this->*h)(id, info);
      });
  to.failed = events.failed.Subscribe(
      [this, h = handlers.failed](const std::string& id, const eng::AdError& e) {
        (this->*h)(id, e);
      });
  to.displayFailed = events.displayFailed.Subscribe(
      [this, h = handlers.displayFailed](const std::string& id, const eng::AdError& e,
                                         const eng::AdInfo& info) { (this->*h)(id, e, info); });
  to.hidden = events.hidden.Subscribe(
      [this, h = handlers.hidden](const std::string& id, const eng::AdInfo& info) {
        (this->*h)(id, info);
      });
}

// Interstitials

void AdsManager::InitializeInterstitialAds() {
  if (!CanPrepare("Interstitial", &AdUnitID::AOS_IS_AdUnitID)) return;
  Listen(
      interstitial_,
      {ads_->OnInterstitialLoadedEvent, ads_->OnInterstitialLoadFailedEvent,
       ads_->OnInterstitialAdFailedToDisplayEvent, ads_->OnInterstitialHiddenEvent},
      {&AdsManager::OnInterstitialLoadedEvent, &AdsManager::OnInterstitialFailedEvent,
       &AdsManager::InterstitialFailedToDisplayEvent, &AdsManager::OnInterstitialDismissedEvent});
  LoadInterstitial();
}

// Shared by preparation, the retry timer, the dismissal handlers and ShowInterstitial. Before the
// SDK is ready it does not fail but puts the work off until the initialized event.
void AdsManager::LoadInterstitial() {
  if (ads_->IsInitialized()) {
    ads_->LoadInterstitial(UnitId(&AdUnitID::AOS_IS_AdUnitID));
    return;
  }
  interstitialAfterInit_ = ads_->OnSdkInitializedEvent.Subscribe([this] {
    // Releasing the subscription makes this a one-time reaction; a later initialized event does
    // not run it again.
    interstitialAfterInit_.Release();
    InitializeInterstitialAds();
    LoadInterstitial();
  });
}

void AdsManager::ShowInterstitial(const std::string& placement) {
  if (!ads_->IsInitialized()) {
    spdlog::warn("AdsManager: the ad SDK must be initialised before an interstitial is shown");
    return;
  }
  // With nothing ready the call shows no ad now and does not queue one. It only requests a load,
  // so the caller has to ask again later.
  if (!IsInterstitialReady()) {
    LoadInterstitial();
    return;
  }
  // Raised before the ad opens. Both the dismissed and the failed-to-display handler take it down
  // again, and any new way for an interstitial to end must do so too.
  SetLoadingPanel(true);
  // Stored before the ad is shown because EventsManager reads it when the revenue event for this
  // ad arrives.
  if (EventsManager::Instance) EventsManager::Instance->interstitialPlacement = placement;
  ads_->ShowInterstitial(UnitId(&AdUnitID::AOS_IS_AdUnitID));
}

bool AdsManager::IsInterstitialReady() const {
  // The null test lets callers ask before Awake has run; the answer is then false.
  return ads_ && ads_->IsInitialized() &&
         ads_->IsInterstitialReady(UnitId(&AdUnitID::AOS_IS_AdUnitID));
}

void AdsManager::OnInterstitialLoadedEvent(const std::string&, const eng::AdInfo&) {
  // Only a successful load ends the run of failures, so the next failure waits 2 seconds again.
  retryAttempt_IS = 0;
}

void AdsManager::OnInterstitialFailedEvent(const std::string&, const eng::AdError&) {
  ++retryAttempt_IS;
  // The delay uses the count after the increment, so a third failure in a row retries after 8
  // seconds.
  Invoke([this] { LoadInterstitial(); }, RetryDelay(retryAttempt_IS));
}

void AdsManager::InterstitialFailedToDisplayEvent(const std::string&, const eng::AdError&,
                                                  const eng::AdInfo&) {
  // No dismissal handler should be relied on to clear the panel when the ad never opened, so it is
  // hidden here as well.
  SetLoadingPanel(false);
  LoadInterstitial();
}

void AdsManager::OnInterstitialDismissedEvent(const std::string&, const eng::AdInfo&) {
  SetLoadingPanel(false);
  // Requests the next interstitial as soon as this one closes, so that it can be ready by the next
  // show call.
  LoadInterstitial();
}

// Rewarded videos

void AdsManager::InitializeRewardedAds() {
  if (!CanPrepare("Rewarded", &AdUnitID::AOS_RV_AdUnitID)) return;
  Listen(rewarded_,
         {ads_->OnRewardedAdLoadedEvent, ads_->OnRewardedAdLoadFailedEvent,
          ads_->OnRewardedAdFailedToDisplayEvent, ads_->OnRewardedAdHiddenEvent},
         {&AdsManager::OnRewardedAdLoadedEvent, &AdsManager::OnRewardedAdFailedEvent,
          &AdsManager::OnRewardedAdFailedToDisplayEvent, &AdsManager::OnRewardedAdDismissedEvent});
  rewardedReward_ = ads_->OnRewardedAdReceivedRewardEvent.Subscribe(
      [this](const std::string& id, const eng::AdReward& reward, const eng::AdInfo& info) {
        OnRewardedAdReceivedRewardEvent(id, reward, info);
      });
  LoadRewardedAd();
}

void AdsManager::LoadRewardedAd() {
  if (ads_->IsInitialized()) {
    ads_->LoadRewardedAd(UnitId(&AdUnitID::AOS_RV_AdUnitID));
    return;
  }
  // Puts the load off until the SDK reports it is initialized; the handler releases itself first
  // so that it runs once.
  rewardedAfterInit_ = ads_->OnSdkInitializedEvent.Subscribe([this] {
    rewardedAfterInit_.Release();
    LoadRewardedAd();
  });
}

void AdsManager::ShowRewardedVideo(std::function<void()> callback, const std::string& placement) {
  if (!ads_->IsInitialized()) {
    spdlog::warn("AdsManager: the ad SDK must be initialised before a rewarded ad is shown");
    return;
  }
  // When no video is ready the callback is dropped without being called, and only a load is
  // requested. Callers that must react can test IsRewardedReady first.
  if (!IsRewardedReady()) {
    LoadRewardedAd();
    return;
  }
  if (EventsManager::Instance) EventsManager::Instance->rewardedPlacement = placement;
  // Stored before the show call so it is in place when the reward arrives. It replaces a callback
  // left from an earlier video.
  onRewarded = std::move(callback);
  ads_->ShowRewardedAd(UnitId(&AdUnitID::AOS_RV_AdUnitID));
}

bool AdsManager::IsRewardedReady() const {
  return ads_ && ads_->IsInitialized() &&
         ads_->IsRewardedAdReady(UnitId(&AdUnitID::AOS_RV_AdUnitID));
}

void AdsManager::OnRewardedAdLoadedEvent(const std::string&, const eng::AdInfo&) {
  retryAttempt_RV = 0;
}

void AdsManager::OnRewardedAdFailedEvent(const std::string&, const eng::AdError&) {
  // Counted apart from the interstitial attempts, so trouble with one format does not lengthen the
  // delays of the other.
  ++retryAttempt_RV;
  Invoke([this] { LoadRewardedAd(); }, RetryDelay(retryAttempt_RV));
}

void AdsManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const eng::AdError&,
                                                  const eng::AdInfo&) {
  // Reloads at once, without the growing delay, which applies only to failed loads.
  LoadRewardedAd();
}

void AdsManager::OnRewardedAdDismissedEvent(const std::string&, const eng::AdInfo&) {
  LoadRewardedAd();
}

void AdsManager::OnRewardedAdReceivedRewardEvent(const std::string&, const eng::AdReward&,
                                                 const eng::AdInfo&) {
  // Cleared before the call so a callback that shows another video keeps the new one.
  auto callback = std::move(onRewarded);
  onRewarded = nullptr;
  // An empty function is allowed and simply skipped.
  if (callback) callback();
}

// Banner

void AdsManager::InitializeBannerAds() {
  if (!CanPrepare("Banner", &AdUnitID::AOS_BN_AdUnitID)) return;
  ads_->CreateBanner(UnitId(&AdUnitID::AOS_BN_AdUnitID), eng::BannerPosition::BottomCenter);
  isBannerCreated = true;
  if (showBannerOnLoad) ShowBanner();
}

void AdsManager::ShowBanner() {
  // Before the banner exists the request is remembered in showBannerOnLoad, and
  // InitializeBannerAds carries it out once the banner is created.
  if (isBannerCreated)
    ads_->ShowBanner(UnitId(&AdUnitID::AOS_BN_AdUnitID));
  else
    showBannerOnLoad = true;
}

void AdsManager::HideBannder() {
  ads_->HideBanner(UnitId(&AdUnitID::AOS_BN_AdUnitID));
}

ENG_REGISTER_COMPONENT(AdsManager)

}  // namespace Larkspur
