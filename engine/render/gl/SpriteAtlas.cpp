/*
 * Copies small pictures into shared texture pages and returns where each one landed. Add asks the
 * packer for a place, opens a page when told to, uploads the picture with its border and rebuilds
 * the page's mipmaps. The pages live as long as the atlas.
 */
#include "engine/render/gl/SpriteAtlas.h"

#include <algorithm>

#include "engine/render/gl/Gl.h"
#include "engine/render/gl/GlTextureCache.h"

namespace eng::gl {

SpriteAtlas::~SpriteAtlas() {
  if (!pages_.empty()) glDeleteTextures(static_cast<GLsizei>(pages_.size()), pages_.data());
}

SpriteAtlas::Placed SpriteAtlas::Add(int w, int h, const unsigned char* rgba) {
  const int bw = w + 2 * kBorder, bh = h + 2 * kBorder;
  const ShelfPacker::Spot spot = packer_.Place(bw, bh);
  // The first placement opens a page too, so pages_.back() exists below and is the page the spot
  // refers to.
  if (spot.newPage)
    pages_.push_back(GlTextureCache::Upload(kPageSize, kPageSize, nullptr,
                                            GlTextureCache::Filter::Mipmapped,
                                            GlTextureCache::Wrap::Clamp));
  std::vector<unsigned char> framed(static_cast<size_t>(bw * bh * 4));
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) {
      // Clamping repeats the edge pixels: for a width of 2, columns 0 to 4 copy pixel 0 and
      // columns 5 to 9 copy pixel 1.
      const int sx = std::clamp(x - kBorder, 0, w - 1), sy = std::clamp(y - kBorder, 0, h - 1);
      std::copy_n(&rgba[static_cast<size_t>((sy * w + sx) * 4)], 4,
                  &framed[static_cast<size_t>((y * bw + x) * 4)]);
    }
  glBindTexture(GL_TEXTURE_2D, pages_.back());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, spot.x, spot.y, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE,
                  framed.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  const float page = static_cast<float>(kPageSize);
  Placed out;
  out.texture = pages_.back();
  out.uvMin =
      Vec2(static_cast<float>(spot.x + kBorder), static_cast<float>(spot.y + kBorder)) / page;
  out.uvMax = out.uvMin + Vec2(static_cast<float>(w), static_cast<float>(h)) / page;
  return out;
}

}  // namespace eng::gl
