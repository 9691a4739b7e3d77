#pragma once

#include <string>

#include "engine/render/gl/GlRenderer.h"

namespace eng::gl {

// Turns a scene into draw calls.
class SceneRenderer {
 public:
  bool Init(std::string& error);
  FrameStats Render(Scene& scene, int widthPx, int heightPx);
  void SetShadows(bool on) { shadows_ = on; }

 private:
  bool shadows_ = true;
};

}  // namespace eng::gl
