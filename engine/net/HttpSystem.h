#pragma once

#include "engine/core/Scene.h"
#include "engine/net/Http.h"

namespace eng {

// The scene's HTTP client: requests advance and complete during the frame's input phase,
// so their callbacks run on the main thread before any Update of that frame.
class HttpSystem : public SceneSystem {
 public:
  explicit HttpSystem(Scene& scene);

  Http& http() { return http_; }
  void Input() override;

 private:
  Http http_;
};

}  // namespace eng
