/*
 * Hands out texture ids by resource path, decoding and uploading a file on the first request and
 * answering later ones from textures_. Get resolves the path, Read decodes the file and Upload
 * makes the GL texture; if resolving or decoding fails, the path gets the shared checker instead.
 * White and Checker are made on first use, and 0, which is no texture's name, marks them as not
 * made yet.
 */
#include "engine/render/gl/GlTextureCache.h"

#include <spdlog/spdlog.h>

#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/Gl.h"

// Static, so another part of the program may carry its own copy of the decoder.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace eng::gl {

GlTextureCache::~GlTextureCache() {
  // Several paths may hold the checker's id, so it is passed over here and deleted once below.
  for (auto& [path, id] : textures_)
    if (id != checker_) glDeleteTextures(1, &id);
  if (checker_) glDeleteTextures(1, &checker_);
  if (white_) glDeleteTextures(1, &white_);
}

bool GlTextureCache::Read(const std::filesystem::path& file, Picture& picture, std::string& error) {
  int channels = 0;
  // STBI_rgb_alpha forces four channels whatever the file holds, hence the 4 in the size below;
  // channels only receives the file's own count.
  unsigned char* pixels =
      stbi_load(file.string().c_str(), &picture.width, &picture.height, &channels, STBI_rgb_alpha);
  if (!pixels) {
    error = "texture " + file.string() + " cannot be decoded: " + stbi_failure_reason();
    return false;
  }
  picture.rgba.assign(pixels, pixels + static_cast<size_t>(picture.width) *
                                           static_cast<size_t>(picture.height) * 4);
  stbi_image_free(pixels);
  return true;
}

// Leaves the new texture bound to GL_TEXTURE_2D on the active unit, replacing what was bound
// there.
unsigned GlTextureCache::Upload(int width, int height, const unsigned char* rgba, Filter filter,
                                Wrap wrap) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  const GLint edge = wrap == Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, edge);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, edge);
  const GLint magnify = filter == Filter::Nearest ? GL_NEAREST : GL_LINEAR;
  // Magnifying has no mipmap modes, so Mipmapped magnifies linearly and only minifying reads the
  // levels, which glGenerateMipmap fills below.
  const GLint minify = filter == Filter::Mipmapped ? GL_LINEAR_MIPMAP_LINEAR : magnify;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
  if (filter == Filter::Mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
  return id;
}

unsigned GlTextureCache::White() {
  if (!white_) {
    const unsigned char pixel[4] = {255, 255, 255, 255};
    white_ = Upload(1, 1, pixel, Filter::Nearest, wrap_);
  }
  return white_;
}

unsigned GlTextureCache::Checker() {
  if (!checker_) {
    constexpr int kSize = 8;
    std::vector<unsigned char> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        unsigned char* p = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
        // Squares of 4 texels: (0, 0) sums to 0 and is magenta, (4, 0) to 1 and is black, (4, 4)
        // to 2 and is magenta again.
        const bool on = ((x / 4) + (y / 4)) % 2 == 0;
        p[0] = on ? 255 : 0;
        p[1] = 0;
        p[2] = on ? 255 : 0;
        p[3] = 255;
      }
    checker_ = Upload(kSize, kSize, pixels.data(), Filter::Nearest, wrap_);
  }
  return checker_;
}

unsigned GlTextureCache::Get(const std::string& resourcePath) {
  if (auto it = textures_.find(resourcePath); it != textures_.end()) return it->second;
  std::string error;
  const auto file = Resources::Resolve(resourcePath, Texture::kAssetExtension, &error);
  Picture picture;
  unsigned id = 0;
  if (file && Read(*file, picture, error)) {
    id = Upload(picture.width, picture.height, picture.rgba.data(), Filter::Mipmapped, wrap_);
  } else {
    spdlog::warn("{} (texture \"{}\"); it is drawn as a checker", error, resourcePath);
    id = Checker();
  }
  // A failed path is stored too, so a file that turns up later is not picked up by this cache.
  textures_.emplace(resourcePath, id);
  return id;
}

}  // namespace eng::gl
