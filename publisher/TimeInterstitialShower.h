#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/platform/AdMediation.h"

namespace Larkspur {

// The gate for interstitial requests: one passes only when more than `interval`
// seconds of real time have gone by since the last full-screen ad ended (or since the
// gate's first frame). The interval comes from the publisher settings; without it the
// gate stays shut until SetInterval.
class TimeInterstitialShower : public eng::Component {
 public:
  static TimeInterstitialShower* Instance;

  const char* TypeName() const override { return "TimeInterstitialShower"; }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void CheckTimeAndShowInterstitial(const std::string& placement);
  void SetInterval(float newInterval);
  void ResetTime();

  // Empty when the settings give none: the gate then lets nothing through.
  std::optional<float> interval;

 private:
  void ResetTime(const std::string& adUnitId, const eng::AdInfo& info);
  void ResetTime(const std::string& adUnitId, const eng::AdReward& reward, const eng::AdInfo& info);
  double Now() const;

  // Real seconds, kept in double so long sessions keep sub-frame precision.
  double lastShown = 0;
  eng::Subscription interstitialHidden_, rewardReceived_;
};

}  // namespace Larkspur
