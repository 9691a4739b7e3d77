/*
 * Holds interstitial requests back until enough real time has passed since the last ad event.
 * Awake() settles which instance serves as the gate and loads the interval, Start() starts the
 * clock and subscribes to the ad events, and those events restart the clock through ResetTime().
 */
#include "publisher/TimeInterstitialShower.h"

#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "publisher/AdsManager.h"
#include "publisher/PublisherSettings.h"

namespace Larkspur {

TimeInterstitialShower* TimeInterstitialShower::Instance = nullptr;

void TimeInterstitialShower::Awake() {
  if (Instance && Instance != this) {
    scene().Destroy(this);
    return;
  }
  Instance = this;
  interval = PublisherSettings::Get().interstitialInterval;
}

void TimeInterstitialShower::Start() {
  // A duplicate turned away in Awake() must not subscribe if it still gets here.
  if (Instance != this) return;
  lastShown = Now();
  auto ads = eng::Platform::Ads();
  interstitialHidden_ = ads->OnInterstitialHiddenEvent.Subscribe(
      [this](const std::string& id, const eng::AdInfo& info) { ResetTime(id, info); });
  rewardReceived_ = ads->OnRewardedAdReceivedRewardEvent.Subscribe(
      [this](const std::string& id, const eng::AdReward& reward, const eng::AdInfo& info) {
        ResetTime(id, reward, info);
      });
}

void TimeInterstitialShower::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

double TimeInterstitialShower::Now() const {
  return time().realtimeSinceStartup();
}

void TimeInterstitialShower::CheckTimeAndShowInterstitial(const std::string& placement) {
  if (!interval) return;
  const double elapsed = Now() - lastShown;
  // Exactly the interval is not enough: with 30, a request at 30.0 s is refused and one at 30.1 s
  // passes. Passing does not restart the clock here, so further requests can pass until
  // ResetTime() runs.
  if (!(*interval < elapsed)) return;
  if (AdsManager::Instance) AdsManager::Instance->ShowInterstitial(placement);
  spdlog::info("====Interval  {}", Now() - lastShown);
}

void TimeInterstitialShower::SetInterval(float newInterval) {
  interval = newInterval;
}

void TimeInterstitialShower::ResetTime() {
  lastShown = Now();
}

void TimeInterstitialShower::ResetTime(const std::string&, const eng::AdInfo&) {
  ResetTime();
}

void TimeInterstitialShower::ResetTime(const std::string&, const eng::AdReward&,
                                       const eng::AdInfo&) {
  ResetTime();
}

ENG_REGISTER_COMPONENT(TimeInterstitialShower)

}  // namespace Larkspur
