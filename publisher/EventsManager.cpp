/*
 * Reports stage progress, custom events and ad revenue to the analytics SDK, and starts the social
 * SDK. Initialize runs on the main thread and begins a dependency check whose result arrives on a
 * worker thread; the two sides share an AnalyticsState. Once the worker has set the user id and
 * logged the app-open, it raises the ready flag. Events logged before that are dropped, not
 * queued.
 */
#include "publisher/EventsManager.h"

#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformPump.h"
#include "engine/platform/SocialSdk.h"
#include "engine/prefs/Prefs.h"
#include "publisher/Tidemark.h"

namespace Larkspur {

EventsManager* EventsManager::Instance = nullptr;

void EventsManager::Awake() {
  if (Instance && Instance != this) {
    spdlog::warn("Duplicate EventsManager! Please make sure to keep only one object in the game");
    // Removes the whole game object, with any other components on it, whereas a duplicate
    // AdsManager removes only itself.
    scene().Destroy(&gameObject());
    return;
  }
  Instance = this;
  Initialize();
}

void EventsManager::OnDestroy() {
  // A destroyed duplicate leaves the pointer to the surviving manager alone.
  if (Instance == this) Instance = nullptr;
}

void EventsManager::Initialize() {
  scene().System<eng::PlatformPump>();
  // Uses the injected preference store if one is set, otherwise the default store.
  retentionTracker =
      std::make_unique<Retention>(prefs ? *prefs : eng::Prefs::Default(), retentionClock);

  analytics_ = eng::Platform::AnalyticsSdk();
  // Held by shared pointer so that the worker's callback can still use it after this component is
  // destroyed.
  state_ = std::make_shared<AnalyticsState>();
  state_->sdk = analytics_;
  // Read here: the custom user id lives in the preference store, which is main-thread only.
  state_->customUserId = Tidemark::CustomUserID();

  // Revenue arrives on the main thread, so the handlers are attached here; each one
  // stays silent until the ready flag is up.
  ads_ = eng::Platform::Ads();
  interstitialRevenue_ = ads_->OnInterstitialAdRevenuePaidEvent.Subscribe(
      [this](const std::string& id, const eng::AdInfo& info) {
        TrackInterstitialAdRevenue(id, info);
      });
  rewardedRevenue_ = ads_->OnRewardedAdRevenuePaidEvent.Subscribe(
      [this](const std::string& id, const eng::AdInfo& info) { TrackRewardedAdRevenue(id, info); });
  bannerRevenue_ = ads_->OnBannerAdRevenuePaidEvent.Subscribe(
      [this](const std::string& id, const eng::AdInfo& info) { TrackBannerAdRevenue(id, info); });

  // Captures the state rather than this, since the component may be gone when the check finishes.
  // The state is fully filled in before this call, so the worker sees the user id.
  analytics_->CheckAndFixDependenciesAsync(
      [state = state_](eng::DependencyStatus status) { OnDependencyCheck(state, status); });

  auto social = eng::Platform::Social();
  if (social->IsInitialized())
    social->ActivateApp();
  else
    social->Init([weak = std::weak_ptr(social)] {
      if (auto sdk = weak.lock()) InitCallback(*sdk);
    });
}

// Runs on the analytics SDK's worker thread.
void EventsManager::OnDependencyCheck(const std::shared_ptr<AnalyticsState>& state,
                                      eng::DependencyStatus status) {
  // On failure the ready flag stays down, so later log calls do nothing.
  if (status != eng::DependencyStatus::Available) {
    spdlog::error("EventsManager: could not resolve the analytics dependencies: {}",
                  eng::ToString(status));
    return;
  }
  // The state does not keep the SDK alive. If it is already gone there is nothing to initialize;
  // otherwise the local pointer holds it until this function ends.
  const auto sdk = state->sdk.lock();
  if (!sdk) return;
  {
    // The lock covers only the write to _app and is released before the SDK calls in
    // OnInitialized.
    std::lock_guard lock(state->appMutex);
    state->_app = sdk->DefaultInstance();
  }
  OnInitialized(*state, *sdk);
}

// Runs on the worker thread. The flag goes up last, so the main thread never reports
// an event before the user id is set and the app-open is logged.
void EventsManager::OnInitialized(AnalyticsState& state, eng::Analytics& sdk) {
  sdk.SetUserId(state.customUserId);
  sdk.LogEvent(sdk.EventAppOpen());
  // The atomic store also makes the work above it visible to a thread that reads the flag as true.
  state.ready.store(true);
}

void EventsManager::InitCallback(eng::SocialSdk& social) {
  // The callback also runs when initialization did not succeed, so the state is checked again
  // before activation.
  if (social.IsInitialized())
    social.ActivateApp();
  else
    spdlog::warn("EventsManager: the social SDK failed to initialise");
}

int EventsManager::retention() {
  // Gives -1 until Initialize has created the tracker.
  return retentionTracker ? retentionTracker->Day() : -1;
}

void EventsManager::TryStage(int stageNum) {
  if (!isAnalyticsReady()) return;
  LogStageEvent("Try", analytics_->EventLevelStart(), stageNum);
}

void EventsManager::ClearStage(int stageNum) {
  if (!isAnalyticsReady()) return;
  LogStageEvent("Clear", analytics_->EventLevelEnd(), stageNum);
}

// Callers check readiness first. Each call logs two events: for stage 12 on day 3, the named one
// carries "Stage 12" and "Day 3", and the SDK's own level event carries only "Stage 12".
void EventsManager::LogStageEvent(const std::string& name, const std::string& levelEvent,
                                  int stageNum) {
  eng::Analytics& sdk = *analytics_;
  const std::string stage = fmt::format("Stage {}", stageNum);
  const std::string day = fmt::format("Day {}", retention());
  sdk.LogEvent(name, {{"Stage", stage}, {"Retention", day}});
  sdk.LogEvent(levelEvent, sdk.ParameterLevelName(), stage);
}

void EventsManager::LogCustomEvent(const std::string& eventName,
                                   const std::map<std::string, std::string>& parameters) {
  if (!isAnalyticsReady()) return;
  std::vector<eng::AnalyticsParameter> list;
  // The map is walked in key order, so parameters are sent sorted by name, not in the order the
  // caller added them.
  for (const auto& [name, value] : parameters) list.push_back({name, value});
  analytics_->LogEvent(eventName, list);
}

void EventsManager::TrackInterstitialAdRevenue(const std::string&, const eng::AdInfo& info) {
  // The placement is read when revenue arrives, so it is the one from the latest show call that
  // stored it.
  LogImpression("Interstitial", &interstitialPlacement, info);
}

void EventsManager::TrackRewardedAdRevenue(const std::string&, const eng::AdInfo& info) {
  LogImpression("Rewarded Video", &rewardedPlacement, info);
}

void EventsManager::TrackBannerAdRevenue(const std::string&, const eng::AdInfo& info) {
  // Banners have no placement; the null pointer leaves that parameter out of the event.
  LogImpression("Banner", nullptr, info);
}

void EventsManager::LogImpression(const std::string& format, const std::string* placement,
                                  const eng::AdInfo& info) {
  if (!isAnalyticsReady()) return;
  std::vector<eng::AnalyticsParameter> p{{"ad_platform", ads_->PlatformName()},
                                         {"ad_source", info.networkName},
                                         {"ad_format", format}};
  // Null means the format has no placement. A placement that is merely empty is still sent, as
  // empty text.
  if (placement) p.push_back({"ad_placement", *placement});
  p.push_back({"currency", std::string("USD")});
  p.push_back({"value", info.revenue});
  analytics_->LogEvent("ad_impression", p);
}

ENG_REGISTER_COMPONENT(EventsManager)

}  // namespace Larkspur
