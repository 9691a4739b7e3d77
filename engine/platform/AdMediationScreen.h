#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace eng {

class AdMediationDesktop;

// What the ad stand-in shows, drawn with the overlay as an SDK's test mode draws its
// own screens: a full-screen test ad card that names its ad unit and serving network,
// counts down and offers its close button once the ad may be closed, and the banner
// at the bottom centre. From the ad's show until its close the game is covered
// (eng::AppCover).
class AdMediationScreen : public Component {
 public:
  // Height of the banner's strip in overlay pixels (a phone banner's 50 points).
  static constexpr float kBannerHeight = 150;

  const char* TypeName() const override { return "AdMediationScreen"; }
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Show(std::shared_ptr<AdMediationDesktop> ads) { ads_ = std::move(ads); }

  enum class Card { None, Interstitial, Rewarded };

  // For whatever taps or records it: the card on show, its close button (active once
  // it may be tapped) and whether the banner is up.
  Card card() const { return onShow_; }
  // Whether the ad on show has run its time: closing it now loses nothing.
  bool finished() const;
  Button* closeButton() const { return close_.Get(); }
  bool bannerShown() const;

 private:
  void Build();
  void OpenCard();
  void CloseCard();
  void UpdateCard();
  void UpdateBanner();
  void Cover(bool on);

  std::shared_ptr<AdMediationDesktop> ads_;
  Ref<GameObject> card_;
  Ref<Text> format_;
  Ref<Text> details_;
  Ref<Text> countdown_;
  Ref<Button> close_;
  Ref<Text> closeCaption_;
  Ref<GameObject> banner_;
  Ref<Text> bannerLabel_;
  Card onShow_ = Card::None;
  bool covered_ = false;
  Subscription closeClick_;
};

}  // namespace eng
