/*
 * Switches the screen overlay with the game's state and passes level and end-of-stage work to its
 * two parts, play_ and end_. Subscribe connects the canvas to the game manager and the save data,
 * and from then on their signals drive OnChangeState, the level display and the gem counter. Awake
 * also starts the long-running sequences and the endless idle animations. Both parts work on the
 * canvas's own fields, so a change to a reference or list here reaches them as well.
 */
#include "hud/GameCanvas.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdio>

#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UrlOpener.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiActions.h"
#include "game/CameraControl.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "hud/CanvasRefs.h"

GameManager* canvas_refs::Game() {
  return GameManager::Instance;
}

// Passes a null camera when there is no game manager or camera control.
eng::Vec2 canvas_refs::ScreenPoint(const eng::Vec3& worldPos) {
  GameManager* gm = Game();
  CameraControl* cams = gm ? gm->GetCameraControl() : nullptr;
  return eng::RectTransform::WorldToScreenPoint(cams ? cams->GetMainCamera() : nullptr, worldPos);
}

using canvas_refs::Game;
using canvas_refs::SetActive;
using canvas_refs::TransformOf;

namespace {

constexpr const char* kDeathMessage = "You reached %.0fm";

// A forever-repeating idle punch of a button's scale, with a rest between punches.
void PulseButton(const eng::Ref<eng::Button>& button) {
  // One round lasts 1.5 s, half a second of punch and a second of rest. The loop has no end of its
  // own, so it is linked to the button's object.
  eng::Transform* t = TransformOf(button);
  if (!t) return;
  eng::NewTweenSequence()
      .Append(eng::DOPunchScale(*t, {0.1f, 0.1f, 0.1f}, 0.5f, 10, 1.0f))
      .AppendInterval(1.0f)
      .SetLoops(-1, eng::LoopType::Restart)
      .SetLink(t->gameObject());
}

}  // namespace

// The names are the keys the fields are known by, so renaming one breaks the match with data that
// uses it. rankSprite is not listed because EndScreen fills it while the game runs.
void GameCanvas::Visit(eng::FieldVisitor& v) {
  v.Field("levelObject", levelObject);
  v.Field("levelHoleTarget", levelHoleTarget);
  v.Field("levelCurrentText", levelCurrentText);
  v.Field("levelNextText", levelNextText);
  v.Field("levelNextImage", levelNextImage);
  v.Field("levelNextSprite", levelNextSprite);
  v.Field("levelProgressImage", levelProgressImage);
  v.Field("levelGauge2", levelGauge2);
  v.Field("levelGauge2Image", levelGauge2Image);
  v.Field("levelGauge3", levelGauge3);
  v.Field("levelGauge3Image", levelGauge3Image);
  v.Field("levelPointSprite", levelPointSprite);
  v.Field("levelUpRoot", levelUpRoot);
  v.Field("levelUpSprite", levelUpSprite);
  v.Field("levelUpBackSprite", levelUpBackSprite);
  v.Field("levelUpCue", levelUpCue);
  v.Field("levelUpCueBadge", levelUpCueBadge);
  v.Field("levelUpCueSprite", levelUpCueSprite);
  v.Field("readyGuideHand", readyGuideHand);
  v.Field("readyStageText", readyStageText);
  v.Field("deathValueText", deathValueText);
  v.Field("deathImage", deathImage);
  v.Field("againButton", againButton);
  v.Field("rankSpriteRoot", rankSpriteRoot);
  v.Field("endHighlight", endHighlight);
  v.Field("rankBackImage", rankBackImage);
  v.Field("rankBackSprite", rankBackSprite);
  v.Field("rankFailSprite", rankFailSprite);
  v.Field("clearButton", clearButton);
  v.Field("gemIcon", gemIcon);
  v.Field("gemText", gemText);
  v.Field("readyPopup", readyPopup);
  v.Field("deathPopup", deathPopup);
  v.Field("clearPopup", clearPopup);
  v.Field("endPopup", endPopup);
  v.Field("gemPopup", gemPopup);
}

// Reports the first table that is too short, in the order listed, and accepts longer ones. Twelve
// rank pictures, for example, are refused, because ranks count from 0 and need thirteen.
std::optional<eng::FieldProblem> GameCanvas::CheckLoadedFields() const {
  struct Table {
    const char* field;
    size_t size;
    size_t need;
    const char* what;
  };
  const Table tables[] = {
      {"levelNextSprite", levelNextSprite.size(), 2,
       "next-stage icons (end ahead, last obstacle passed)"},
      {"levelGauge2Image", levelGauge2Image.size(), 8, "gauge cells, four per level"},
      {"levelGauge3Image", levelGauge3Image.size(), 9, "gauge cells, three per level"},
      {"levelPointSprite", levelPointSprite.size(), 2, "level-boundary markers"},
      {"rankBackSprite", rankBackSprite.size(), 3, "banner pictures, one per rank tier"},
      {"rankFailSprite", rankFailSprite.size(), 13, "sign pictures, one per rank 0 to 12"},
  };
  for (const Table& t : tables)
    if (t.size < t.need)
      return eng::FieldProblem{t.field, "a list of at least " + std::to_string(t.need) + " " +
                                            t.what + ", got " + std::to_string(t.size)};
  return std::nullopt;
}

void GameCanvas::Awake() {
  Subscribe();
  StartSequence(play_.HoleFollowSequence());
  StartSequence(play_.LevelProgressSequence());
  // Not an empty statement: indexing the map creates the tier's empty list, so all three tiers
  // exist from the start.
  for (int tier = 0; tier < 3; ++tier) rankSprite[tier];
  StartIdleAnimations();
  // A missing template would only show when the first sign or gem is due.
  for (const char* path : {EndScreen::kRankImagePath, EndScreen::kChestGemPath})
    if (!eng::Resources::Load<eng::Template>(path))
      spdlog::error("GameCanvas: UI template \"{}\" is missing: {}", path,
                    eng::Resources::LastError());
}

void GameCanvas::Start() {
  // The managers may come after the overlay in a scene; they exist by now.
  Subscribe();
}

void GameCanvas::OnDestroy() {
  // The handlers capture this canvas by raw pointer, so none may stay subscribed after it is gone.
  subscriptions_.clear();
}

// Called from both Awake and Start. Each source has its own flag, so whichever was absent the
// first time is picked up later and neither is subscribed twice, which would run every handler
// double.
void GameCanvas::Subscribe() {
  if (GameManager* gm = Game(); gm && !subscribedToGame_) {
    subscribedToGame_ = true;
    subscriptions_.push_back(
        gm->OnChangeHoleSubLevel.Subscribe([this] { OnChangeHoleSubLevel(); }));
    subscriptions_.push_back(gm->OnChangeHoleLevel.Subscribe([this] { OnChangeHoleLevel(); }));
    subscriptions_.push_back(gm->OnChangeState.Subscribe([this] { OnChangeState(); }));
    // A second handler on the same signal: a change of state refreshes the level display too, not
    // just the popups.
    subscriptions_.push_back(gm->OnChangeState.Subscribe([this] { OnChangeHoleSubLevel(); }));
  }
  if (SaveManager* save = SaveManager::Instance; save && !subscribedToSave_) {
    subscribedToSave_ = true;
    subscriptions_.push_back(save->OnChangeGem.Subscribe([this] { OnChangeGem(); }));
  }
}

// Meant to run once, from Awake. These loops never finish, so another call would set a second
// group of tweens on the same transforms.
void GameCanvas::StartIdleAnimations() {
  if (eng::Transform* hand = TransformOf(readyGuideHand)) {
    // Both targets are fixed local positions, so moving the hand in the scene changes only where
    // each loop begins.
    eng::NewTweenSequence()
        .Append(eng::DOLocalMove(*hand, {260, 49, 0}, 1.5f).SetEase(eng::Ease::OutSine))
        .Append(eng::DOLocalMove(*hand, {-160, 49, 0}, 1.5f).SetEase(eng::Ease::OutSine))
        .SetLoops(-1, eng::LoopType::Restart)
        .SetLink(hand->gameObject());
  }
  for (const auto& marker : levelPointSprite) {
    eng::Transform* t = TransformOf(marker);
    if (!t) continue;
    // The target is relative to the marker's own place, so each one bobs 30 units up and back
    // around its authored spot, one second for the full cycle.
    eng::DOLocalMove(*t, t->localPosition() + eng::Vec3(0, 30, 0), 0.5f)
        .SetEase(eng::Ease::InOutQuad)
        .SetLoops(-1, eng::LoopType::Yoyo);
  }
  if (eng::Transform* badge = TransformOf(levelUpSprite)) {
    // Read once before any tween starts, so both legs are measured from the resting place and not
    // from wherever the badge happens to be.
    const eng::Vec3 p = badge->localPosition();
    eng::NewTweenSequence()
        .Append(
            eng::DOLocalMove(*badge, p - eng::Vec3(0, 30, 0), 0.5f).SetEase(eng::Ease::OutQuart))
        .Append(eng::DOLocalMove(*badge, p + eng::Vec3(0, 30, 0), 0.5f).SetEase(eng::Ease::InCirc))
        .SetLoops(-1, eng::LoopType::Restart)
        .SetLink(badge->gameObject());
  }
  if (eng::Transform* back = TransformOf(levelUpBackSprite)) {
    // The end angle is the same orientation as the start, so the rotation mode has to allow a full
    // turn; a shortest-path rotation would not move. Linear easing keeps the speed even across the
    // restart.
    eng::DORotate(*back, {0, 0, 360}, 1.5f, eng::RotateMode::FastBeyond360)
        .SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::LoopType::Restart);
  }
  if (eng::Transform* spot = TransformOf(endHighlight)) {
    // The same full turn, but slower: 5 s a round, or 72 degrees a second.
    eng::DOLocalRotate(*spot, {0, 0, 360}, 5.0f, eng::RotateMode::FastBeyond360)
        .SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::LoopType::Restart);
  }
  PulseButton(clearButton);
  PulseButton(againButton);
}

// ---- State popups ----

void GameCanvas::OnChangeState() {
  // Each case sets only the elements it names and the rest keep what the previous state left, so a
  // new popup has to be switched off in every state that should not show it.
  GameManager* gm = Game();
  if (!gm) return;
  switch (gm->State()) {
    case GameState::NONE:
      break;
    // The full reset for a new stage: end and death popups go off, then the level display and gem
    // counter are brought up to date.
    case GameState::READY:
      SetActive(readyPopup, true);
      SetActive(levelObject, false);
      SetActive(deathPopup, false);
      SetActive(clearPopup, false);
      SetActive(endPopup, false);
      SetActive(gemPopup, true);
      InitLevelStage();
      OnChangeGem();
      break;
    case GameState::PLAY:
      SetActive(readyPopup, false);
      SetActive(levelObject, true);
      SetActive(deathPopup, false);
      SetActive(clearPopup, false);
      SetActive(endPopup, false);
      SetActive(gemPopup, false);
      break;
    // The end popup is shown with its button and banner still hidden, and the row is emptied so
    // that signs of this ending start from a count of zero.
    case GameState::END:
      SetActive(levelObject, false);
      SetActive(endPopup, true);
      SetActive(clearButton, false);
      SetActive(rankBackImage, false);
      ClearRankSprite();
      break;
    case GameState::END_SCENE:
      SetActive(clearPopup, true);
      OnChangeGem();
      SetActive(endPopup, true);
      SetActive(gemPopup, true);
      SetActive(clearButton, true);
      SetActive(rankBackImage, true);
      // A run still going from before would add its signs to the same row, giving duplicates and a
      // wrong layout, so it is stopped before the new one starts.
      StopSequence(failRank_);
      failRank_ = StartSequence(end_.FailRankSequence());
      break;
    case GameState::DEATH: {
      SetActive(deathPopup, true);
      SetActive(levelObject, false);
      // Half-way sizes round away from zero, as players read "12.5" as 13.
      const float size = std::round(gm->CalcHoleSize(gm->holeLevel, gm->holeSubLevel));
      char message[64];
      // The value is already whole here. Left to the format alone, a tie such as 12.5 would
      // commonly print as 12, because ties go to the even digit. The size limit cuts an overlong
      // text instead of overrunning the buffer.
      std::snprintf(message, sizeof message, kDeathMessage, static_cast<double>(size));
      if (eng::Text* t = deathValueText.Get()) {
        t->text = message;
        eng::DOShakeScale(t->transform(), 0.7f, eng::Vec3(0.2f), {.vibrato = 5});
      }
      if (eng::Image* image = deathImage.Get())
        eng::DOShakeScale(image->transform(), 0.7f, eng::Vec3(0.2f), {.vibrato = 5});
      break;
    }
  }
}

void GameCanvas::OnChangeGem() {
  eng::Text* t = gemText.Get();
  SaveManager* save = SaveManager::Instance;
  if (!t || !save) return;
  // The cap applies to the display only: 120000 gems show as 99999 while the saved number stays as
  // it is.
  t->text = std::to_string(std::min(save->GetGem(), kMaxShownGems));
}

void GameCanvas::LinkSite(const std::string& url) {
  // On a platform that offers no opener the call does nothing.
  if (auto opener = eng::Platform::Find<eng::UrlOpener>()) opener->Open(url);
}

// ---- Level display and end of stage, laid out by the overlay's two parts ----

void GameCanvas::InitLevelStage() {
  play_.InitLevelStage();
}

void GameCanvas::OnChangeHoleSubLevel() {
  play_.OnChangeHoleSubLevel();
}

void GameCanvas::OnChangeHoleLevel() {
  play_.OnChangeHoleLevel();
}

void GameCanvas::ClearRankSprite() {
  end_.ClearRankSprite();
}

void GameCanvas::AddRankSprite(int value, eng::GameObject* worldSprite, float time) {
  end_.AddRankSprite(value, worldSprite, time);
}

void GameCanvas::EndRankSprite(float time) {
  end_.EndRankSprite(time);
}

void GameCanvas::StartEnding() {
  // Only the gem counter is refreshed here; the popups for the ending come from OnChangeState.
  OnChangeGem();
}

void GameCanvas::ShowEndBanner() {
  end_.ShowEndBanner();
}

void GameCanvas::CreateClearGem(eng::Vec3 worldPos) {
  end_.CreateClearGem(worldPos);
}

ENG_REGISTER_COMPONENT(GameCanvas)
ENG_REGISTER_UI_ACTION(GameManager, StartStage)
ENG_REGISTER_UI_ACTION(GameManager, NextPrepareStage)
ENG_REGISTER_UI_ACTION(GameManager, RePrepareStage)
ENG_REGISTER_UI_ACTION(GameManager, PrevPrepareStage)
namespace {
// Initialising this constant at program start is what registers the action, and its value is not
// read. The action is added by hand because LinkSite takes a string, which the lambda passes on.
[[maybe_unused]] const bool kLinkSiteAction = eng::UiActions::Add<GameCanvas>(
    "LinkSite", [](GameCanvas& c, const std::string& url) { c.LinkSite(url); });
}  // namespace
