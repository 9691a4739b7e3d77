#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderQuality.h"

namespace eng {
class Scene;
}

namespace eng::gl {

// What one frame cost the GPU side: every draw call issued (shadow pass included)
// and the triangles they drew.
struct FrameStats {
  int drawCalls = 0;
  long long triangles = 0;
};

class SceneRenderer;

// Draws a scene's 3D world: shadow pass, opaque batches, sky, transparent objects,
// the canvases standing in the world and particles. Needs a current OpenGL 3.3 core
// context (EGL offscreen or a window's); the screen overlay is drawn after it by its
// own renderer.
class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles and links every shader program up front, so a broken shader stops the
  // game at start-up; false with the shader's name and the driver's log in error.
  bool Init(std::string& error);
  // The 3D frame into the bound framebuffer, with the scene's camera rig.
  FrameStats Render(Scene& scene, int widthPx, int heightPx);
  // Waits until the GPU has drawn everything asked of it, for a frame timed whole.
  void Finish();
  // The bound framebuffer as RGBA8, top row first.
  std::vector<unsigned char> ReadPixels(int widthPx, int heightPx) const;

  // Shadows are on unless turned off; edges are smoothed (multisampled) once turned
  // on, where the context can. Both cost time on a slow machine.
  void SetShadows(bool on);
  void SetSmoothing(bool on);
  // Shadows from Medium up, smoothed edges at High.
  void SetQuality(RenderQuality quality);

 private:
  std::unique_ptr<SceneRenderer> scene_;
};

// Writes RGBA8 pixels (top row first) as a PNG; false with the reason in error.
bool WritePng(const std::filesystem::path& file, int w, int h,
              const std::vector<unsigned char>& rgba, std::string& error);

}  // namespace eng::gl
