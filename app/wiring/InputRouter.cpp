/*
 * Applies one frame's input to the game. BeforeFrame chooses between live and recorded events,
 * Apply writes each to the recorder and passes it to its handler, and key steering and the long
 * press are then handled once per frame. A pointer goes through Press, Move and Release, where
 * pressed_ and swallowed_ remember what the press landed on and so decide whether movement steers.
 * Stage keys go through the matching overlay button when there is one and call the game manager
 * directly otherwise.
 */
#include "app/wiring/InputRouter.h"

#include <utility>

#include "app/wiring/InputRecorder.h"
#include "app/wiring/InputReplay.h"
#include "engine/core/Scene.h"
#include "engine/input/InputQueue.h"
#include "engine/input/OverlayHitTest.h"
#include "engine/input/TouchInput.h"
#include "engine/platform/AppCover.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonCall.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Toggle.h"
#include "game/GameManager.h"
#include "publisher/AdTestScript.h"

namespace {

// The shown, pressable button whose scene-bound action is `method` of the game
// manager, so a key does everything that button does (its sound too).
eng::Button* BoundButton(eng::Scene& scene, std::string_view method) {
  for (eng::Button* b : scene.FindObjectsOfType<eng::Button>()) {
    if (!b->enabled() || !b->interactable) continue;
    for (const eng::ButtonCall& c : b->onClickCalls)
      if (c.component == "GameManager" && c.method == method) return b;
  }
  return nullptr;
}

}  // namespace

InputRouter::InputRouter(eng::Scene& scene) : scene_(scene) {}

void InputRouter::BeforeFrame(long frame) {
  frame_ = frame;
  auto live = scene_.System<eng::InputQueue>().Take();
  if (replay_) {
    // These two keys go straight to KeyDown and not through Apply, so a recorder running beside a
    // replay writes the replay's events and not these.
    for (const eng::InputEvent& e : live)
      if (e.type == eng::InputEvent::Type::KeyDown &&
          (e.key == eng::Key::Escape || e.key == eng::Key::F12))
        KeyDown(e.key);
    for (const eng::InputEvent& e : replay_->EventsBefore(frame)) Apply(e);
  } else {
    for (const eng::InputEvent& e : live) Apply(e);
  }
  // Runs after the events, so a key pressed this frame already steers in it. A key that goes down
  // and up within one frame does not steer.
  SteerByKeys();
  WatchLongPress();
}

// Checked every frame because a finger held still sends no events. longPressed_ keeps one press
// from opening the panel again on each later frame.
void InputRouter::WatchLongPress() {
  if (!pointerDown_ || longPressed_ || !pressed_) return;
  if (scene_.time().unscaledTime - pressedAt_ < Larkspur::AdTestScript::kLongPressSeconds) return;
  auto* panel = scene_.FindObjectOfType<Larkspur::AdTestScript>();
  if (!panel || !panel->IsCorner(pressed_.Get())) return;
  longPressed_ = true;
  panel->Open();
}

bool InputRouter::TakeScreenshotRequest() {
  const bool asked = screenshot_;
  screenshot_ = false;
  return asked;
}

void InputRouter::Apply(const eng::InputEvent& e) {
  // The number is the one BeforeFrame was given, the same one a replay asks EventsBefore for, so
  // each event comes back before the frame it was taken on.
  if (recorder_) recorder_->Write(frame_, e);
  using Type = eng::InputEvent::Type;
  switch (e.type) {
    case Type::PointerDown:
      Press(e.position);
      break;
    case Type::PointerMove:
      Move(e.position);
      break;
    case Type::PointerUp:
      Release(e.position);
      break;
    case Type::KeyDown:
      KeyDown(e.key);
      break;
    case Type::KeyUp:
      KeyUp(e.key);
      break;
  }
}

void InputRouter::Press(eng::Vec2 p) {
  // A second press without a release first ends the earlier one at its last known position, so its
  // click or drag is finished before the new state overwrites it.
  if (pointerDown_) Release(pointer_);
  pointerDown_ = true;
  pointer_ = p;
  const eng::OverlayHit hit = eng::ControlAt(scene_, p);
  if (hit.control) {
    pressed_.Reset(hit.control);
    pressedAt_ = scene_.time().unscaledTime;
    longPressed_ = false;
    return;
  }
  swallowed_ = hit.taken;
  if (swallowed_) return;
  // A finger on the road of a ready stage starts the run and steers at once.
  GameManager* gm = GameManager::Instance;
  if (gm && gm->State() == GameState::READY) gm->StartStage();
  scene_.System<eng::TouchInput>().BeginDrag();
}

void InputRouter::Move(eng::Vec2 p) {
  if (!pointerDown_) return;
  // Passes on the sideways change since the last position: from x 500 to 512 it drags by 12.
  // WasSet is asked instead of Get, so a press whose control has gone in the meantime does not
  // turn into steering.
  if (!pressed_.WasSet() && !swallowed_) scene_.System<eng::TouchInput>().Drag(p.x - pointer_.x);
  pointer_ = p;
}

void InputRouter::Release(eng::Vec2 p) {
  if (!pointerDown_) return;
  // The last stretch of movement has to be applied while pointerDown_ is still true, since Move
  // returns at once without it.
  Move(p);
  pointerDown_ = false;
  if (pressed_.WasSet()) {
    eng::Selectable* pressed = pressed_.Get();
    pressed_.Reset();
    // Sliding off a control before lifting the finger cancels the press.
    const eng::OverlayHit hit = eng::ControlAt(scene_, p);
    if (!pressed || hit.control != pressed || !hit.interactable) return;
    if (auto* button = dynamic_cast<eng::Button*>(pressed)) button->Click();
    if (auto* toggle = dynamic_cast<eng::Toggle*>(pressed)) toggle->Click();
    return;
  }
  // Cleared here because Press returns before setting swallowed_ when it lands on a control, and a
  // leftover true would carry over.
  if (std::exchange(swallowed_, false)) return;
  // While a key steers, the drag stays open for it; SteerByKeys ends it once the keys are up.
  if (!keySteering_) scene_.System<eng::TouchInput>().EndDrag();
}

void InputRouter::KeyDown(eng::Key key) {
  const bool covered = scene_.System<eng::AppCover>().covered();
  // Key releases are not held back in the same way, so a steering key let go under a cover does
  // not stay held.
  if (covered && key != eng::Key::Escape && key != eng::Key::F12) return;
  switch (key) {
    case eng::Key::Left:
    case eng::Key::A:
      leftHeld_ = true;
      break;
    case eng::Key::Right:
    case eng::Key::D:
      rightHeld_ = true;
      break;
    case eng::Key::Space:
    case eng::Key::Enter:
      Confirm();
      break;
    case eng::Key::R:
      Retry();
      break;
    case eng::Key::N:
      Next();
      break;
    case eng::Key::P:
      Previous();
      break;
    case eng::Key::T:
      if (auto* panel = scene_.FindObjectOfType<Larkspur::AdTestScript>()) panel->Toggle();
      break;
    case eng::Key::Escape:
      quit_ = true;
      break;
    case eng::Key::F12:
      screenshot_ = true;
      break;
  }
}

void InputRouter::KeyUp(eng::Key key) {
  if (key == eng::Key::Left || key == eng::Key::A) leftHeld_ = false;
  if (key == eng::Key::Right || key == eng::Key::D) rightHeld_ = false;
}

void InputRouter::Confirm() {
  GameManager* gm = GameManager::Instance;
  if (!gm) return;
  switch (gm->State()) {
    case GameState::READY:
      if (eng::Button* start = BoundButton(scene_, "StartStage"))
        start->Click();
      else
        gm->StartStage();
      break;
    case GameState::DEATH:
      Retry();
      break;
    case GameState::END_SCENE:
      Next();
      break;
    default:
      break;
  }
}

// If the stage object noted at the last request is still the current one, the change has not
// happened yet. Retry, Next and Previous share this check, so N pressed after R but before the new
// stage is there does nothing.
bool InputRouter::StageChangePending() const {
  GameManager* gm = GameManager::Instance;
  return gm && stageAtRequest_.WasSet() && stageAtRequest_.Get() == gm->GetStageObject();
}

void InputRouter::Retry() {
  GameManager* gm = GameManager::Instance;
  if (!gm || gm->State() == GameState::NONE || StageChangePending()) return;
  // Noted before the click: if the click swapped the stage at once, noting it afterwards would
  // store the new stage and block the next request.
  stageAtRequest_.Reset(gm->GetStageObject());
  if (eng::Button* retry = BoundButton(scene_, "RePrepareStage"))
    retry->Click();
  else
    gm->RePrepareStage();
}

void InputRouter::Next() {
  GameManager* gm = GameManager::Instance;
  if (!gm || gm->State() == GameState::NONE || StageChangePending()) return;
  stageAtRequest_.Reset(gm->GetStageObject());
  if (eng::Button* next = BoundButton(scene_, "NextPrepareStage"))
    next->Click();
  else
    gm->NextPrepareStage();
}

// No button of the overlay goes back a stage, so the key asks the game manager itself.
void InputRouter::Previous() {
  GameManager* gm = GameManager::Instance;
  if (!gm || gm->State() == GameState::NONE || StageChangePending()) return;
  stageAtRequest_.Reset(gm->GetStageObject());
  if (eng::Button* back = BoundButton(scene_, "PrevPrepareStage"))
    back->Click();
  else
    gm->PrevPrepareStage();
}

void InputRouter::SteerByKeys() {
  auto& touch = scene_.System<eng::TouchInput>();
  // Left and right held together give 1 - 1 = 0 and count as no key.
  const int direction = (rightHeld_ ? 1 : 0) - (leftHeld_ ? 1 : 0);
  if (direction == 0) {
    // A finger still on the road keeps its drag when the keys are let go.
    if (keySteering_ && !pointerDown_) touch.EndDrag();
    keySteering_ = false;
    return;
  }
  // Keys join a drag a finger has already begun instead of starting another.
  if (!touch.dragging()) touch.BeginDrag();
  keySteering_ = true;
  // A play width of 1000 gives 0.012 * 1000 = 12 per frame to the right, or -12 to the left.
  touch.Drag(static_cast<float>(direction) * kKeySteerPerFrame * eng::Screen::playWidth());
}
