#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/GlShader.h"
#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/gl/SpriteAtlas.h"
#include "engine/render/gl/UiBatch.h"

namespace eng {
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace eng::gl {

class GlyphAtlas;

// Far away, elements in the world melt into the horizon as the scene around them
// does: from no fog at `start` to the horizon's colour at `end`, seen from `eye`.
// The default is none, as on the screen.
struct DistanceFog {
  Vec3 eye{0, 0, 0};
  float start = 0;
  float end = 0;
  Vec3 horizon{0, 0, 0};
};

// Turns overlay elements (eng/ui images and texts) into the textured triangles of a
// UiBatch and draws them, wherever the elements stand: the screen overlay hands it
// its canvases in surface pixels, the 3D view hands it the canvases standing in the
// world. Both read pictures, fills, canvas-group alpha and TrueType text the same
// way because both go through here. Needs a current OpenGL 3.3 core or ES 3.0 context.
class CanvasBatcher {
 public:
  // The face used by texts that name none; the build carries its own copy.
  static constexpr const char* kDefaultFont = ENG_DEFAULT_FONT;

  CanvasBatcher();
  ~CanvasBatcher();
  CanvasBatcher(const CanvasBatcher&) = delete;
  CanvasBatcher& operator=(const CanvasBatcher&) = delete;

  // Builds the shader and buffers; false with the reason in error.
  bool Init(std::string& error);
  bool ready() const { return shader_.id() != 0; }

  // Adds root's active elements, root first, children over their parents.
  // `toBatch` carries an element's world point into the batch's space; `glyphPixels`
  // is how many surface pixels one unit of the canvas's layout covers, the size
  // letters are rasterised at so they stay sharp.
  void Add(GameObject& root, const Mat4& toBatch, float glyphPixels, UiBatch& batch);
  // Draws the batch with `toClip` carrying its points to clip space, blended, over
  // whatever depth and stencil tests the caller has set. Leaves blending on, depth
  // writes and face culling off, and the scissor test on.
  void Submit(const UiBatch& batch, const Mat4& toClip, const DistanceFog& fog = {});

 private:
  void Collect(GameObject& obj);
  void AddImage(const Image& image);
  void AddText(const Text& text);
  const SpriteAtlas::Placed& Sprite(const std::string& sprite);
  GlyphAtlas* Atlas(const std::string& font, int pixelSize, int outlinePx);
  void UploadGlyphPages();

  // The element walk's context, set by Add.
  UiBatch* batch_ = nullptr;
  Mat4 toBatch_{1};
  float glyphPixels_ = 1;

  GlShader shader_;
  unsigned int vao_ = 0;
  unsigned int vbo_ = 0;
  size_t vboCapacity_ = 0;
  SpriteAtlas sprites_;
  SpriteAtlas::Placed white_;
  // Pictures too large for the atlas, and the checker.
  GlTextureCache textures_{GlTextureCache::Wrap::Clamp};
  std::map<std::string, SpriteAtlas::Placed> pictures_;
  std::map<std::tuple<std::string, int, int>, std::unique_ptr<GlyphAtlas>> atlases_;
  std::set<std::string> warned_;
};

}  // namespace eng::gl
