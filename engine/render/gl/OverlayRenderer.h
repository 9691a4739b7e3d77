#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "engine/core/Math.h"
#include "engine/render/gl/UiBatch.h"

namespace eng {
class GameObject;
class Image;
class Scene;
class Text;
}  // namespace eng

namespace eng::gl {

class GlyphAtlas;

// Draws the scene's screen overlay (eng/ui) over whatever the frame holds: images
// with their sprites, colours, fill amounts and canvas-group alpha, and texts in a
// TrueType face, canvas by canvas in the order taps see them. The overlay's space
// (eng::Screen, a 1080 x 1920 layout by default) is scaled to the surface, so the
// layout holds at any window size. Needs a current OpenGL 3.3 core context; leaves
// the GL state as it found it.
class OverlayRenderer {
 public:
  // The face used by texts that name none.
  static constexpr const char* kDefaultFont =
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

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
  void Collect(GameObject& obj);
  void AddImage(const Image& image);
  void AddText(const Text& text);
  unsigned int SpriteTexture(const std::string& sprite);
  GlyphAtlas* Atlas(const std::string& font, int pixelSize, int outlinePx);
  void UploadGlyphPages();
  void Submit(int widthPx, int heightPx);

  UiBatch batch_;
  float scale_ = 1;  // surface pixels per overlay pixel
  Vec2 pixelsPerUnit_{1, 1};
  unsigned int program_ = 0;
  int viewportLocation_ = -1;
  unsigned int vao_ = 0;
  unsigned int vbo_ = 0;
  size_t vboCapacity_ = 0;
  unsigned int white_ = 0;
  unsigned int checker_ = 0;
  std::map<std::string, unsigned int> sprites_;
  std::map<std::tuple<std::string, int, int>, std::unique_ptr<GlyphAtlas>> atlases_;
  std::set<std::string> warned_;
};

}  // namespace eng::gl
