#include "engine/platform/AdMediationScreen.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "engine/platform/AdMediationDesktop.h"
#include "engine/platform/AppCover.h"
#include "engine/platform/StandInWidgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {
constexpr Color kBackdrop{0.08f, 0.09f, 0.12f, 1};
constexpr Color kCard{0.97f, 0.96f, 0.93f, 1};
constexpr Color kBadge{1.0f, 0.76f, 0.18f, 1};
constexpr Color kInk{0.13f, 0.13f, 0.15f, 1};
constexpr Color kMuted{0.36f, 0.37f, 0.4f, 1};
constexpr Color kAction{0.16f, 0.4f, 0.85f, 1};
constexpr Color kStrip{0.16f, 0.17f, 0.2f, 1};
constexpr Vec2 kCardSize{900, 1240};
constexpr Vec2 kCloseSize{560, 150};
// The strip takes the screen's width, while the creative box inside it is built at this one.
constexpr float kBannerWidth = 840;
}  // namespace

void AdMediationScreen::Awake() {
  Build();
}

void AdMediationScreen::Build() {
  Transform& root = transform();
  Button* backdrop = StandInWidgets::Blocker(root, "Test Ad", kBackdrop);
  GameObject& screen = backdrop->gameObject();
  // card_ holds the full-screen backdrop, not the inner box named Card, so switching it off hides
  // the whole ad.
  card_.Reset(&screen);
  Transform& card =
      StandInWidgets::Box(screen.transform(), "Card", {0, 0}, kCardSize, kCard)->transform();
  StandInWidgets::Box(card, "Badge", {0, 560}, {kCardSize.x, 120}, kBadge);
  StandInWidgets::Label(card, "Badge Text", {0, 560}, {kCardSize.x, 120}, "TEST AD", 64, kInk);
  format_.Reset(StandInWidgets::Label(card, "Format", {0, 360}, {820, 110}, "", 76, kInk));
  details_.Reset(StandInWidgets::Label(card, "Details", {0, 130}, {820, 220}, "", 44, kMuted));
  countdown_.Reset(StandInWidgets::Label(card, "Countdown", {0, -130}, {820, 110}, "", 60, kInk));
  Button* close = StandInWidgets::TapBox(card, "Close Button", {0, -440}, kCloseSize, kAction,
                                         "Close", 56, Color::White());
  close_.Reset(close);
  closeCaption_.Reset(close->gameObject().GetComponentInChildren<Text>());
  closeClick_ = close->onClick.Subscribe([this] {
    if (ads_) ads_->Close();
  });
  screen.SetActive(false);

  // The width of 1 is a placeholder: UpdateBanner sets the real one while a banner is up.
  GameObject* banner = StandInWidgets::Box(root, "Test Banner", {0, 0}, {1, kBannerHeight}, kStrip);
  StandInWidgets::Box(banner->transform(), "Creative", {0, 0}, {kBannerWidth, kBannerHeight - 24},
                      kCard);
  bannerLabel_.Reset(StandInWidgets::Label(banner->transform(), "Label", {0, 0},
                                           {kBannerWidth - 40, kBannerHeight - 24}, "", 40, kInk));
  banner_.Reset(banner);
  banner->SetActive(false);
}

void AdMediationScreen::Update() {
  // The helpers called below use ads_ without a check of their own and rely on this one.
  if (!ads_) return;
  const auto& shown = ads_->Showing();
  // The SDK takes the app over as soon as it is asked to show, while the game's own
  // loading panel is still up; its card follows once the ad has opened.
  if (shown.has_value() != covered_) Cover(shown.has_value());
  // With opensAt at 10.6, the game is already covered at 10.5 but the card waits for the first
  // frame at 10.6 or later.
  const bool open = shown && ads_->Now() >= shown->opensAt;
  const bool up = onShow_ != Card::None;
  if (open && !up) OpenCard();
  if (!open && up) CloseCard();
  if (open) UpdateCard();
  UpdateBanner();
}

// The cover count and the bottom inset belong to the scene and the screen, not to this component,
// so both are given back here; otherwise the game would stay paused and its overlay raised.
void AdMediationScreen::OnDestroy() {
  if (onShow_ != Card::None) CloseCard();
  if (covered_) Cover(false);
  Screen::SetBottomInset(0);
}

// Writes the text that stays the same for the whole ad. Update calls it only with an ad showing,
// which the dereference depends on.
void AdMediationScreen::OpenCard() {
  const auto& shown = *ads_->Showing();
  const bool rewarded = shown.format == AdMediationDesktop::Format::Rewarded;
  onShow_ = rewarded ? Card::Rewarded : Card::Interstitial;
  format_->text = rewarded ? "Rewarded video" : "Interstitial";
  details_->text =
      fmt::format("Ad unit: {}\nNetwork: {}", shown.info.adUnitId, shown.info.networkName);
  card_->SetActive(true);
}

void AdMediationScreen::CloseCard() {
  onShow_ = Card::None;
  if (GameObject* card = card_.Get()) card->SetActive(false);
}

// AppCover counts its calls, so covered_ pairs each Cover with one Uncover; an unmatched call
// would leave the game paused or resume it under another screen.
void AdMediationScreen::Cover(bool on) {
  covered_ = on;
  if (on)
    scene().System<AppCover>().Cover();
  else
    scene().System<AppCover>().Uncover();
}

void AdMediationScreen::UpdateCard() {
  StandInWidgets::Cover(*card_);
  const auto& shown = *ads_->Showing();
  const bool rewarded = shown.format == AdMediationDesktop::Format::Rewarded;
  // Rounded up so that zero comes only when the time is over: with endsAt at 20, a clock of 15.2
  // gives 5, 19.9 gives 1 and 20 gives 0.
  const int left = static_cast<int>(std::ceil(shown.endsAt - ads_->Now()));
  if (rewarded) {
    countdown_->text = left > 0 ? fmt::format("Reward in {} s", left) : "Reward earned";
    closeCaption_->text = left > 0 ? "Skip, no reward" : "Close";
  } else {
    countdown_->text = left > 0 ? fmt::format("Close in {} s", left) : "Thanks for watching";
  }
  // An interstitial cannot be skipped; a rewarded video can, at the cost of its reward.
  close_->gameObject().SetActive(rewarded || left <= 0);
}

bool AdMediationScreen::finished() const {
  const auto& shown = ads_ ? ads_->Showing() : std::nullopt;
  return onShow_ != Card::None && shown && ads_->Now() >= shown->endsAt;
}

bool AdMediationScreen::bannerShown() const {
  const GameObject* banner = banner_.Get();
  return banner && banner->activeSelf();
}

// While the banner is up, the game's overlay lays out above its strip.
void AdMediationScreen::UpdateBanner() {
  const std::vector<std::string> units = ads_->VisibleBanners();
  GameObject* banner = banner_.Get();
  banner->SetActive(!units.empty());
  Screen::SetBottomInset(units.empty() ? 0 : kBannerHeight);
  if (units.empty()) return;
  const float width = static_cast<float>(Screen::width());
  // Worked out anew in each frame, so the strip follows a resized window: a width of 1080 puts its
  // centre at 540, 75.
  banner->transform().SetPosition({width * 0.5f, kBannerHeight * 0.5f, 0});
  banner->GetComponent<RectTransform>()->SetSize({width, kBannerHeight});
  // One strip stands for all visible banners, and only the first unit is named.
  bannerLabel_->text = fmt::format("Test banner: {}", units.front());
}

}  // namespace eng
