#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/Analytics.h"
#include "publisher/Retention.h"

namespace eng {
class Prefs;
class SocialSdk;
}  // namespace eng

namespace Larkspur {

// Reports stage tries and clears (with the retention day) and every paid ad impression
// to the analytics SDK once it is ready, and starts the social SDK.
class EventsManager : public eng::Component {
 public:
  static EventsManager* Instance;

  std::string rewardedPlacement = "RV";
  std::string interstitialPlacement = "IS";

  // Set before the component wakes to replace the clock or the store (tests).
  Retention::Clock retentionClock = Retention::Clock::System();
  eng::Prefs* prefs = nullptr;

  const char* TypeName() const override { return "EventsManager"; }
  void Awake() override;
  void OnDestroy() override;

  void TryStage(int stageNum);
  void ClearStage(int stageNum);
  void LogCustomEvent(const std::string& eventName,
                      const std::map<std::string, std::string>& parameters);
  int retention();
  bool isAnalyticsReady() const { return state_ && state_->ready.load(); }

 private:
  // What the readiness handler touches; it runs on the SDK's worker thread and may
  // outlive this component. The SDK is held weakly: it holds the handler.
  struct AnalyticsState {
    std::weak_ptr<eng::Analytics> sdk;
    std::string customUserId;
    std::atomic<bool> ready{false};
    std::mutex appMutex;
    std::shared_ptr<const eng::AnalyticsApp> _app;
  };

  void Initialize();
  static void OnDependencyCheck(const std::shared_ptr<AnalyticsState>& state,
                                eng::DependencyStatus status);
  static void OnInitialized(AnalyticsState& state, eng::Analytics& sdk);
  static void InitCallback(eng::SocialSdk& social);
  void LogStageEvent(const std::string& name, const std::string& levelEvent, int stageNum);
  void TrackInterstitialAdRevenue(const std::string& adUnitId, const eng::AdInfo& info);
  void TrackRewardedAdRevenue(const std::string& adUnitId, const eng::AdInfo& info);
  void TrackBannerAdRevenue(const std::string& adUnitId, const eng::AdInfo& info);
  void LogImpression(const std::string& format, const std::string* placement,
                     const eng::AdInfo& info);

  std::unique_ptr<Retention> retentionTracker;
  std::shared_ptr<AnalyticsState> state_;
  std::shared_ptr<eng::Analytics> analytics_;
  std::shared_ptr<eng::AdMediation> ads_;
  eng::Subscription interstitialRevenue_, rewardedRevenue_, bannerRevenue_;
};

}  // namespace Larkspur
