#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

namespace eng {
class Selectable;
class Text;
}  // namespace eng

namespace Larkspur {

// The publisher's ad test panel for QA: five buttons that ask for an interstitial
// through the interval gate, a rewarded video and the banner, and send the analytics
// of a stage try and a clear. It sits on its own screen canvas and opens over the
// game, by a key or by a long press on its corner while the ready screen is up; a
// tap outside the panel closes it.
class AdTestScript : public eng::Component {
 public:
  // Seconds a finger rests on the corner before the panel opens.
  static constexpr double kLongPressSeconds = 0.8;
  // The stage whose try and clear the panel's buttons send.
  static constexpr int kTestStage = 1;
  // Seconds a rewarded video asked for before it has loaded may take to arrive before
  // the panel gives up on it; a failed load is retried after 2 s, so one retry fits.
  static constexpr double kRewardedWaitSeconds = 6;
  static constexpr const char* kLoadingText = "Loading ad\u2026";
  static constexpr const char* kNoVideoText = "No video available, try again";

  const char* TypeName() const override { return "AdTestScript"; }
  void Visit(eng::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  void OnClickIS();
  void OnClickRV();
  void OnClickBanner();
  void TryStage(int stageNum);
  void ClearStage(int stageNum);

  void Open();
  void Close();
  void Toggle();
  bool isOpen() const;
  // The panel's line under its buttons: what became of the last request, or empty.
  const std::string& status() const;
  // Whether a long press on this control opens the panel.
  bool IsCorner(const eng::Selectable* control) const;

  // The ready screen, while which the corner takes a long press.
  eng::Ref<eng::GameObject> readyScreen;

 private:
  void Build();
  void AskForRewarded();
  void WaitForRewarded();
  void Place();

  eng::Ref<eng::GameObject> panel_;
  eng::Ref<eng::GameObject> card_;
  eng::Ref<eng::Text> status_;
  // Real time until which a rewarded video asked for is awaited; unset when none is.
  std::optional<double> rewardedUntil_;
  eng::Ref<eng::GameObject> corner_;
  std::vector<eng::Subscription> clicks_;
};

}  // namespace Larkspur
