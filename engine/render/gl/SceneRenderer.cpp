#include "engine/render/gl/SceneRenderer.h"

#include <epoxy/gl.h>

namespace eng::gl {

bool SceneRenderer::Init(std::string&) {
  return true;
}

FrameStats SceneRenderer::Render(Scene&, int widthPx, int heightPx) {
  glViewport(0, 0, widthPx, heightPx);
  glClearColor(0.4f, 0.82f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return {};
}

}  // namespace eng::gl
