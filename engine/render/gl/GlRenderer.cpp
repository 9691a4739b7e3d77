/*
 * Forwards the frame and its settings to the SceneRenderer it owns, and adds only the wait for the
 * GPU and the pixel read-back itself.
 */
#include "engine/render/gl/GlRenderer.h"

#include <algorithm>

#include "engine/render/gl/Gl.h"
#include "engine/render/gl/SceneRenderer.h"

namespace eng::gl {

GlRenderer::GlRenderer() : scene_(std::make_unique<SceneRenderer>()) {}
// Defined here because unique_ptr needs the complete SceneRenderer to delete it, and the header
// only declares it.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(std::string& error) {
  return scene_->Init(error);
}

FrameStats GlRenderer::Render(Scene& scene, int widthPx, int heightPx) {
  return scene_->Render(scene, widthPx, heightPx);
}

void GlRenderer::Finish() {
  glFinish();
}

std::vector<unsigned char> GlRenderer::ReadPixels(int widthPx, int heightPx) const {
  const size_t row = static_cast<size_t>(widthPx) * 4;
  std::vector<unsigned char> bottomUp(row * static_cast<size_t>(heightPx));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, widthPx, heightPx, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<unsigned char> topDown(bottomUp.size());
  // OpenGL returns the bottom row first, so row y moves to heightPx - 1 - y: of 3 rows, 0 lands at
  // 2 and 1 stays.
  for (int y = 0; y < heightPx; ++y)
    std::copy_n(
        bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)), row,
        topDown.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(heightPx - 1 - y)));
  return topDown;
}

void GlRenderer::SetShadows(bool on) {
  scene_->SetShadows(on);
}

void GlRenderer::SetSmoothing(bool on) {
  scene_->SetSmoothing(on);
}

void GlRenderer::SetQuality(RenderQuality quality) {
  // Compares by rank, so RenderQuality has to list its values from low to high.
  SetShadows(quality >= RenderQuality::Medium);
  SetSmoothing(quality == RenderQuality::High);
}

}  // namespace eng::gl
