/*
 * Builds an ad test panel and an unseen corner button in code, then forwards the panel's buttons
 * to the ad and event managers. Awake must run first, since the other methods use the objects it
 * builds. Update keeps the corner placed and, while the panel is open, lays it out and watches for
 * an awaited rewarded video. That wait is held in rewardedUntil_, which is set only while a video
 * is pending; opening or closing the panel clears it.
 */
#include "publisher/AdTestScript.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Time.h"
#include "engine/platform/StandInWidgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "publisher/AdsManager.h"
#include "publisher/EventsManager.h"
#include "publisher/TimeInterstitialShower.h"

namespace Larkspur {

namespace {
constexpr eng::Color kDim{0, 0, 0, 0.65f};
constexpr eng::Color kPanel{0.12f, 0.13f, 0.17f, 0.96f};
constexpr eng::Color kButton{0.24f, 0.5f, 0.95f, 1};
constexpr eng::Color kTitle{1.0f, 0.76f, 0.18f, 1};
constexpr eng::Color kNote{0.86f, 0.88f, 0.92f, 1};
constexpr eng::Vec2 kPanelSize{760, 1040};
constexpr eng::Vec2 kButtonSize{620, 120};
// Distance between button centres; with buttons 120 high it leaves a gap of 30.
constexpr float kButtonPitch = 150;
constexpr float kCornerSize = 180;
// The top of the screen the panel keeps clear of: the game's top bar and the
// promotion button with its caption, which would otherwise poke out from its edge.
constexpr float kTopClear = 570;
}  // namespace

void AdTestScript::Visit(eng::FieldVisitor& v) {
  v.Field("readyScreen", readyScreen);
}

void AdTestScript::Awake() {
  Build();
}

void AdTestScript::Build() {
  eng::Transform& root = transform();
  eng::Button* outside = eng::StandInWidgets::Blocker(root, "Panel", kDim);
  // The subscriptions are kept in clicks_ with the component, as the handlers capture this.
  clicks_.push_back(outside->onClick.Subscribe([this] { Close(); }));
  eng::GameObject& panel = outside->gameObject();
  panel_.Reset(&panel);
  // The panel's own background takes its taps, so only a tap outside it closes it.
  eng::GameObject* card =
      eng::StandInWidgets::Box(panel.transform(), "Buttons", {0, 0}, kPanelSize, kPanel);
  card->AddComponent<eng::Button>();
  card_.Reset(card);
  eng::StandInWidgets::Label(card->transform(), "Title", {0, 430}, {700, 100}, "Ad test panel", 56,
                             kTitle);
  status_.Reset(
      eng::StandInWidgets::Label(card->transform(), "Status", {0, -440}, {700, 80}, "", 40, kNote));
  // A full-screen ad takes the screen from the panel; the tester sees it at once.
  const std::pair<const char*, std::function<void()>> actions[] = {
      {"Interstitial",
       [this] {
         Close();
         OnClickIS();
       }},
      {"Rewarded video", [this] { AskForRewarded(); }},
      {"Banner", [this] { OnClickBanner(); }},
      {"Try stage 1", [this] { TryStage(kTestStage); }},
      {"Clear stage 1", [this] { ClearStage(kTestStage); }},
  };
  // Five buttons at 150 apart land at 290, 140, -10, -160 and -310, between the title at 430 and
  // the status line at -440. A sixth would cover the status line.
  float y = 290;
  for (const auto& [caption, action] : actions) {
    eng::Button* button = eng::StandInWidgets::TapBox(
        card->transform(), caption, {0, y}, kButtonSize, kButton, caption, 48, eng::Color::White());
    clicks_.push_back(button->onClick.Subscribe(action));
    y -= kButtonPitch;
  }
  // The panel starts closed, and is switched off only once its contents are in place.
  panel.SetActive(false);

  eng::GameObject* corner = eng::StandInWidgets::Box(
      root, "Corner", {0, 0}, {kCornerSize, kCornerSize}, eng::Color::Clear());
  // No click handler is attached here; IsCorner lets a caller recognise the control instead.
  corner->AddComponent<eng::Button>();
  corner_.Reset(corner);
}

// The corner follows the top-right corner of whatever shape the screen has.
void AdTestScript::Update() {
  eng::GameObject* corner = corner_.Get();
  const eng::GameObject* ready = readyScreen.Get();
  // The corner is available only while the ready screen shows and the panel is closed.
  corner->SetActive(ready && ready->activeInHierarchy() && !isOpen());
  const float w = static_cast<float>(eng::Screen::width());
  const float h = static_cast<float>(eng::Screen::height());
  // The position is the box's centre, so half its size is taken off each edge: a 1080 by 1920
  // screen gives 990, 1830.
  corner->transform().SetPosition({w - kCornerSize * 0.5f, h - kCornerSize * 0.5f, 0});
  if (!isOpen()) return;
  Place();
  WaitForRewarded();
}

void AdTestScript::Place() {
  eng::StandInWidgets::Cover(*panel_);
  const float w = static_cast<float>(eng::Screen::width());
  const float h = static_cast<float>(eng::Screen::height());
  // Centred on tall screens, pushed down on shorter ones. At height 1920 the limit is 1920 - 570 -
  // 520 = 830, below the middle at 960, so 830 is used; at 2400 the middle, 1200, is below the
  // limit of 1310 and wins.
  const float y = std::min(h * 0.5f, h - kTopClear - kPanelSize.y * 0.5f);
  card_->transform().SetPosition({w * 0.5f, y, 0});
}

void AdTestScript::Open() {
  rewardedUntil_.reset();
  status_->text.clear();
  panel_->SetActive(true);
  // Placed at once, without waiting for the next Update, so the panel opens in its right position.
  Place();
}

void AdTestScript::Close() {
  // Ends the wait too, so a video that loads after the tester closes the panel does not start by
  // itself.
  rewardedUntil_.reset();
  panel_->SetActive(false);
}

// Refers to the label's live text, so the returned string changes with the next message.
const std::string& AdTestScript::status() const {
  return status_->text;
}

// A video that has not loaded yet is asked for and awaited with the panel open, so
// the tester sees it coming or learns that none came, instead of a panel that just
// closes.
void AdTestScript::AskForRewarded() {
  AdsManager* ads = AdsManager::Instance;
  if (ads && ads->IsRewardedReady()) {
    Close();
    OnClickRV();
    return;
  }
  // With no ads manager nothing can load, so the answer comes at once and no wait begins.
  if (!ads) {
    status_->text = kNoVideoText;
    return;
  }
  OnClickRV();
  status_->text = kLoadingText;
  // Unscaled time keeps the deadline running even when the game's time scale is 0.
  rewardedUntil_ = time().unscaledTime + kRewardedWaitSeconds;
}

// Called every frame while the panel is open, and does nothing unless a video is awaited.
// Readiness is tested before the deadline, so a video that is ready on the very last frame still
// plays.
void AdTestScript::WaitForRewarded() {
  if (!rewardedUntil_) return;
  AdsManager* ads = AdsManager::Instance;
  if (ads && ads->IsRewardedReady()) {
    // Closing first clears the wait, so the video is shown once and not again on later frames.
    Close();
    OnClickRV();
  } else if (!ads || time().unscaledTime >= *rewardedUntil_) {
    // Ends the wait but leaves the panel open, so the message can be read and the button tried
    // again.
    rewardedUntil_.reset();
    status_->text = kNoVideoText;
  }
}

void AdTestScript::Toggle() {
  if (isOpen())
    Close();
  else
    Open();
}

bool AdTestScript::isOpen() const {
  const eng::GameObject* panel = panel_.Get();
  // Tests the whole hierarchy: a panel under a switched-off parent counts as closed.
  return panel && panel->activeInHierarchy();
}

bool AdTestScript::IsCorner(const eng::Selectable* control) const {
  const eng::GameObject* corner = corner_.Get();
  // Compares the objects themselves, so a control without an object match, or a null one, is not
  // the corner.
  return control && corner && &control->gameObject() == corner;
}

// Goes through the timed shower instead of the ads manager that the other two formats use.
void AdTestScript::OnClickIS() {
  if (TimeInterstitialShower::Instance)
    TimeInterstitialShower::Instance->CheckTimeAndShowInterstitial("IS");
}

void AdTestScript::OnClickRV() {
  if (AdsManager::Instance) AdsManager::Instance->ShowRewardedVideo(nullptr, "RV");
}

void AdTestScript::OnClickBanner() {
  if (AdsManager::Instance) AdsManager::Instance->ShowBanner();
}

void AdTestScript::TryStage(int stageNum) {
  if (EventsManager::Instance) EventsManager::Instance->TryStage(stageNum);
}

void AdTestScript::ClearStage(int stageNum) {
  if (EventsManager::Instance) EventsManager::Instance->ClearStage(stageNum);
}

ENG_REGISTER_COMPONENT(AdTestScript)

}  // namespace Larkspur
