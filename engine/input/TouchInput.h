#pragma once

#include "engine/core/Scene.h"

namespace eng {

// The player's finger on the screen, reduced to what the game steers with: whether
// a drag is under way and how far it moved sideways. The window layer and the
// built-in player feed it between frames; at the start of each frame the movement
// fed since the last one becomes that frame's movement, so every reader of the
// frame sees the same value whatever order the components run in.
// Reached by scene.System<eng::TouchInput>().
class TouchInput : public SceneSystem {
 public:
  explicit TouchInput(Scene& scene);

  // A finger went down.
  void BeginDrag();
  // The finger moved dx pixels to the right (negative: to the left). Ignored while
  // no finger is down, and when dx is not a finite number.
  void Drag(float dx);
  // The finger was lifted. Movement already fed still counts for the next frame.
  void EndDrag();
  // Forgets the finger and any movement not yet read (focus lost, scene change).
  void Cancel();

  bool dragging() const { return dragging_; }
  // Pixels moved sideways since the previous frame.
  float deltaX() const { return deltaX_; }

  void Input() override;
  void OnSceneCleared() override { Cancel(); }

 private:
  bool dragging_ = false;
  float pendingX_ = 0;
  float deltaX_ = 0;
};

}  // namespace eng
