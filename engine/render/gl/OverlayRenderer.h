#pragma once

#include <string>

#include "engine/render/gl/CanvasBatcher.h"
#include "engine/render/gl/UiBatch.h"

namespace eng {
class Scene;
}  // namespace eng

namespace eng::gl {

// Draws the scene's screen overlay (eng/ui) over whatever the frame holds, canvas by
// canvas in the order taps see them. The overlay's space (eng::Screen, a 1080 x 1920
// layout by default) is scaled to the surface, so the layout holds at any window
// size. Needs a current OpenGL 3.3 core or ES 3.0 context; leaves the GL state as it
// found it.
class OverlayRenderer {
 public:
  OverlayRenderer();
  ~OverlayRenderer();
  OverlayRenderer(const OverlayRenderer&) = delete;
  OverlayRenderer& operator=(const OverlayRenderer&) = delete;

  // Builds the shader and buffers; false with the reason in error.
  bool Init(std::string& error);
  // Draws the overlay into the bound framebuffer; returns the draw calls it took.
  int Draw(Scene& scene, int widthPx, int heightPx);

  // This frame's geometry, for looking at what was drawn.
  const UiBatch& batch() const { return batch_; }

 private:
  CanvasBatcher elements_;
  UiBatch batch_;
};

}  // namespace eng::gl
