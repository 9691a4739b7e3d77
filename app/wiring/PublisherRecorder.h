#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/core/Template.h"

namespace eng {
class AdMediationScreen;
class ReviewDialogScreen;
}  // namespace eng
namespace Larkspur {
class AdTestScript;
class CPButton;
}  // namespace Larkspur

// Writes down, for the report, each time one of the publisher's surfaces was on
// screen: the test ads ("interstitial", "rewarded"), the "banner", the
// "crossPromotion" button, the "reviewPrompt" and the ad "testPanel". Each showing
// has the unscaled seconds when it appeared and closed (the clock the interstitial
// interval is kept on in a headless run) and the game time then, which stands still
// while an ad or the rating dialog covers the game, both counted from the game
// scene's start; the covering ones also say whether the sound was off the whole time.
class PublisherRecorder : public eng::Component {
 public:
  static constexpr const char* kSurfaces[] = {"interstitial",   "rewarded",     "banner",
                                              "crossPromotion", "reviewPrompt", "testPanel"};

  const char* TypeName() const override { return "PublisherRecorder"; }
  void Start() override;
  void Update() override;
  // From now on times count from the game scene's start.
  void MarkGameStart();

  eng::Json Json() const;

 private:
  struct Showing {
    double shown = 0;
    std::optional<double> closed;
    double gameShown = 0;
    std::optional<double> gameClosed;
    bool muted = true;
    // The promotion on show, or whether a rewarded video granted its reward.
    eng::Json detail;
  };
  // Opens or closes the surface's showing; a new detail while shown starts another.
  void Track(const std::string& surface, bool visible, const eng::Json& detail = nullptr);
  static bool Covers(const std::string& surface);

  // Found once the scene holds them; looking through a stage of thousands of objects
  // every frame would cost more than the rest of the recording.
  eng::Ref<eng::AdMediationScreen> ads_;
  eng::Ref<eng::ReviewDialogScreen> review_;
  eng::Ref<Larkspur::AdTestScript> panel_;
  std::vector<eng::Ref<Larkspur::CPButton>> promotions_;
  std::map<std::string, std::vector<Showing>> showings_;
  std::map<std::string, bool> visible_;
  eng::Subscription reward_;
  double unscaledOrigin_ = 0;
  double gameOrigin_ = 0;
};
