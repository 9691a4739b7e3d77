#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/ShelfPacker.h"

namespace eng::gl {

// Small overlay pictures packed into shared texture pages, so a row of rank signs
// or a panel of icons is one draw call instead of one per picture. Each picture is
// framed by a border of its own edge pixels, so filtering and the smaller mipmap
// levels do not pull in a neighbour's colours. Needs a current OpenGL context.
class SpriteAtlas {
 public:
  static constexpr int kPageSize = 1024;
  // Larger pictures (banners, panels) keep a texture of their own.
  static constexpr int kMaxSide = 256;
  static constexpr int kBorder = 4;

  struct Placed {
    unsigned int texture = 0;
    Vec2 uvMin{0, 0};  // the picture's top-left corner
    Vec2 uvMax{1, 1};  // its bottom-right corner
  };

  SpriteAtlas() = default;
  ~SpriteAtlas();
  SpriteAtlas(const SpriteAtlas&) = delete;
  SpriteAtlas& operator=(const SpriteAtlas&) = delete;

  static bool Fits(int w, int h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide; }
  // Copies an RGBA picture (top row first) into a page; the picture must fit.
  Placed Add(int w, int h, const unsigned char* rgba);

 private:
  std::vector<unsigned int> pages_;
  ShelfPacker packer_{kPageSize, 0};
};

}  // namespace eng::gl
