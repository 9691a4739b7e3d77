#pragma once

#include "engine/core/Scene.h"

namespace eng {

// Hands the platform services' pending notifications to the main thread at the start
// of each frame, so SDK callbacks never run on another thread or outside a frame.
class PlatformPump : public SceneSystem {
 public:
  explicit PlatformPump(Scene&) {}
  void Input() override;
};

}  // namespace eng
