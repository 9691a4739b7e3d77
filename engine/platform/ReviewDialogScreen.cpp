/*
 * Builds the rating dialog once, hidden, and then follows the review service's state. Clicks only
 * pass an answer to the service; Update compares its dialogOpen() with open_ and shows or hides
 * the dialog when they differ. Until Show supplies a service, the dialog stays closed.
 */
#include "engine/platform/ReviewDialogScreen.h"

#include "engine/core/Scene.h"
#include "engine/platform/AppCover.h"
#include "engine/platform/ReviewServiceDesktop.h"
#include "engine/platform/StandInWidgets.h"
#include "engine/ui/Button.h"

namespace eng {

namespace {
constexpr Color kDim{0, 0, 0, 0.65f};
constexpr Color kPanel{0.98f, 0.98f, 0.97f, 1};
constexpr Color kInk{0.13f, 0.13f, 0.15f, 1};
constexpr Color kMuted{0.4f, 0.41f, 0.44f, 1};
constexpr Color kStar{1.0f, 0.72f, 0.1f, 1};
constexpr Color kLink{0.16f, 0.4f, 0.85f, 1};
constexpr int kStars = 5;
constexpr float kStarPitch = 140;
}  // namespace

void ReviewDialogScreen::Awake() {
  Button* dim = StandInWidgets::Blocker(transform(), "Rating Dialog", kDim);
  GameObject& dialog = dim->gameObject();
  dialog_.Reset(&dialog);
  Transform& panel =
      StandInWidgets::Box(dialog.transform(), "Panel", {0, 0}, {860, 620}, kPanel)->transform();
  StandInWidgets::Label(panel, "Title", {0, 200}, {800, 90}, "Enjoying the game?", 60, kInk);
  StandInWidgets::Label(panel, "Prompt", {0, 110}, {800, 70}, "Tap a star to rate it.", 40, kMuted);
  for (int n = 1; n <= kStars; ++n) {
    // Centres the row on the third star: star 1 lies at -280, star 3 at 0 and star 5 at 280.
    const float x = (static_cast<float>(n) - 3) * kStarPitch;
    Button* star = StandInWidgets::TapBox(panel, "Star " + std::to_string(n), {x, -20}, {120, 120},
                                          kPanel, "\u2605", 110, kStar);
    stars_.emplace_back(star);
    clicks_.push_back(star->onClick.Subscribe([this, n] {
      if (review_) review_->Answer(n);
    }));
  }
  Button* notNow =
      StandInWidgets::TapBox(panel, "Not Now", {0, -210}, {400, 110}, kPanel, "Not now", 48, kLink);
  notNow_.Reset(notNow);
  clicks_.push_back(notNow->onClick.Subscribe([this] {
    if (review_) review_->Answer(std::nullopt);
  }));
  // Starts hidden to match open_ being false, since Update changes the active state only on a
  // difference.
  dialog.SetActive(false);
}

void ReviewDialogScreen::Update() {
  const bool open = review_ && review_->dialogOpen();
  if (open == open_) {
    if (open_) StandInWidgets::Cover(*dialog_);
    return;
  }
  open_ = open;
  dialog_->SetActive(open);
  if (open) {
    StandInWidgets::Cover(*dialog_);
    // Reached only when the state changes, so each Cover is matched by one Uncover, here or in
    // OnDestroy.
    scene().System<AppCover>().Cover();
  } else {
    scene().System<AppCover>().Uncover();
  }
}

void ReviewDialogScreen::OnDestroy() {
  // If the dialog goes while open, no later Update can lift the cover.
  if (open_) scene().System<AppCover>().Uncover();
}

// Numbers start at 1 and the vector at 0, so star 5 is entry 4; other numbers give null. Awake
// must have filled the vector first.
Button* ReviewDialogScreen::starButton(int n) const {
  return n >= 1 && n <= kStars ? stars_[static_cast<size_t>(n - 1)].Get() : nullptr;
}

}  // namespace eng
