#pragma once

#include "engine/core/Object.h"
#include "engine/input/InputEvent.h"

namespace eng {
class GameObject;
class Scene;
class Selectable;
}  // namespace eng
class InputRecorder;
class InputReplay;

// Turns what the player does into what the game does, once per frame and for every
// source alike: a press on a button or toggle of the overlay clicks it when the
// finger is lifted over it; a press on an open panel does nothing; any other press
// is a finger on the road, which starts a ready stage at once and steers by its
// sideways movement through eng::TouchInput from that first press on. Keys
// work the same controls: arrows or A/D steer, Space/Enter start or confirm, R
// retries, N moves on to the next stage, P goes back to the previous one, T opens
// or closes the ad test panel, Esc quits, F12 asks for a screenshot. While a
// platform screen (an ad, the rating dialog) covers the game, only its own
// controls, Esc and F12 answer.
class InputRouter {
 public:
  // Keyboard steering moves this share of the screen width per frame, like a
  // steady finger.
  static constexpr float kKeySteerPerFrame = 0.012f;

  explicit InputRouter(eng::Scene& scene);

  // Every event applied from now on is written there too.
  void Record(InputRecorder* recorder) { recorder_ = recorder; }
  // From now on the recording is the player: live pointer and steering input is
  // ignored (Esc and F12 still work).
  void Replay(const InputReplay* replay) { replay_ = replay; }

  // Applies the input due before frame `frame` (0 for the first frame): the
  // recording's when one plays, else what was queued since the last frame.
  void BeforeFrame(long frame);

  bool quitRequested() const { return quit_; }
  // True once after F12 was pressed.
  bool TakeScreenshotRequest();

 private:
  void Apply(const eng::InputEvent& e);
  void Press(eng::Vec2 p);
  void Move(eng::Vec2 p);
  void Release(eng::Vec2 p);
  void KeyDown(eng::Key key);
  void KeyUp(eng::Key key);
  void Confirm();
  void Retry();
  void Next();
  void Previous();
  void SteerByKeys();
  bool StageChangePending() const;
  void WatchLongPress();

  eng::Scene& scene_;
  InputRecorder* recorder_ = nullptr;
  const InputReplay* replay_ = nullptr;
  long frame_ = 0;
  bool pointerDown_ = false;
  eng::Vec2 pointer_{0, 0};
  eng::Ref<eng::Selectable> pressed_;
  // Unscaled time of the press on pressed_; a long press there may open a panel.
  double pressedAt_ = 0;
  bool longPressed_ = false;
  // The press landed on a panel: it neither steers nor starts anything.
  bool swallowed_ = false;
  bool leftHeld_ = false;
  bool rightHeld_ = false;
  bool keySteering_ = false;
  // A stage change asked for from the keyboard: repeats wait until it happened.
  eng::Ref<eng::GameObject> stageAtRequest_;
  bool quit_ = false;
  bool screenshot_ = false;
};
