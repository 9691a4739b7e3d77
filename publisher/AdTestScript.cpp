#include "publisher/AdTestScript.h"

#include <functional>
#include <string>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/platform/StandInWidgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "publisher/AdsManager.h"
#include "publisher/EventsManager.h"
#include "publisher/TimeInterstitialShower.h"

namespace Larkspur {

namespace {
constexpr eng::Color kDim{0, 0, 0, 0.5f};
constexpr eng::Color kPanel{0.12f, 0.13f, 0.17f, 0.96f};
constexpr eng::Color kButton{0.24f, 0.5f, 0.95f, 1};
constexpr eng::Color kTitle{1.0f, 0.76f, 0.18f, 1};
constexpr eng::Vec2 kPanelSize{760, 960};
constexpr eng::Vec2 kButtonSize{620, 120};
constexpr float kButtonPitch = 150;
constexpr float kCornerSize = 180;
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
  clicks_.push_back(outside->onClick.Subscribe([this] { Close(); }));
  eng::GameObject& panel = outside->gameObject();
  panel_.Reset(&panel);
  // The panel's own background takes its taps, so only a tap outside it closes it.
  eng::GameObject* card =
      eng::StandInWidgets::Box(panel.transform(), "Buttons", {0, 0}, kPanelSize, kPanel);
  card->AddComponent<eng::Button>();
  eng::StandInWidgets::Label(card->transform(), "Title", {0, 400}, {700, 100}, "Ad test panel", 56,
                             kTitle);
  // A full-screen ad takes the screen from the panel; the tester sees it at once.
  const std::pair<const char*, std::function<void()>> actions[] = {
      {"Interstitial",
       [this] {
         Close();
         OnClickIS();
       }},
      {"Rewarded video",
       [this] {
         Close();
         OnClickRV();
       }},
      {"Banner", [this] { OnClickBanner(); }},
      {"Try stage 1", [this] { TryStage(kTestStage); }},
      {"Clear stage 1", [this] { ClearStage(kTestStage); }},
  };
  float y = 230;
  for (const auto& [caption, action] : actions) {
    eng::Button* button = eng::StandInWidgets::TapBox(
        card->transform(), caption, {0, y}, kButtonSize, kButton, caption, 48, eng::Color::White());
    clicks_.push_back(button->onClick.Subscribe(action));
    y -= kButtonPitch;
  }
  panel.SetActive(false);

  eng::GameObject* corner = eng::StandInWidgets::Box(
      root, "Corner", {0, 0}, {kCornerSize, kCornerSize}, eng::Color::Clear());
  corner->AddComponent<eng::Button>();
  corner_.Reset(corner);
}

// The corner follows the top-right corner of whatever shape the screen has.
void AdTestScript::Update() {
  eng::GameObject* corner = corner_.Get();
  const eng::GameObject* ready = readyScreen.Get();
  corner->SetActive(ready && ready->activeInHierarchy() && !isOpen());
  const float w = static_cast<float>(eng::Screen::width());
  const float h = static_cast<float>(eng::Screen::height());
  corner->transform().SetPosition({w - kCornerSize * 0.5f, h - kCornerSize * 0.5f, 0});
  if (isOpen()) eng::StandInWidgets::Cover(*panel_);
}

void AdTestScript::Open() {
  eng::StandInWidgets::Cover(*panel_);
  panel_->SetActive(true);
}

void AdTestScript::Close() {
  panel_->SetActive(false);
}

void AdTestScript::Toggle() {
  if (isOpen())
    Close();
  else
    Open();
}

bool AdTestScript::isOpen() const {
  const eng::GameObject* panel = panel_.Get();
  return panel && panel->activeInHierarchy();
}

bool AdTestScript::IsCorner(const eng::Selectable* control) const {
  const eng::GameObject* corner = corner_.Get();
  return control && corner && &control->gameObject() == corner;
}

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
