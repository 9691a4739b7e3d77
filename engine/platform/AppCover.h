#pragma once

#include "engine/core/Scene.h"

namespace eng {

// While one of the platform's own screens covers the game (a full-screen ad, a
// rating dialog), the game is paused, silent and out of focus, as a phone leaves an
// app under an SDK's screen. When the last of them closes, the clock, the sound and
// the focus come back as they were. Reached by scene.System<eng::AppCover>().
class AppCover : public SceneSystem {
 public:
  explicit AppCover(Scene& scene) : scene_(scene) {}

  void Cover();
  void Uncover();
  bool covered() const { return depth_ > 0; }

 private:
  Scene& scene_;
  int depth_ = 0;
  float timeScale_ = 1;
  bool muted_ = false;
};

}  // namespace eng
