#include "engine/render/gl/GlTextureCache.h"

#include <spdlog/spdlog.h>

#include <vector>

#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/Gl.h"

// Static, so another part of the program may carry its own copy of the decoder.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace eng::gl {

namespace {

GLuint Upload(int w, int h, const unsigned char* rgba, bool mipmaps) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mipmaps ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  return id;
}

}  // namespace

GlTextureCache::~GlTextureCache() {
  for (auto& [path, id] : textures_)
    if (id != checker_) glDeleteTextures(1, &id);
  if (checker_) glDeleteTextures(1, &checker_);
  if (white_) glDeleteTextures(1, &white_);
}

unsigned GlTextureCache::White() {
  if (!white_) {
    const unsigned char pixel[4] = {255, 255, 255, 255};
    white_ = Upload(1, 1, pixel, false);
  }
  return white_;
}

unsigned GlTextureCache::Checker() {
  if (!checker_) {
    // Magenta and black, large enough to read at a glance on any object.
    constexpr int kSize = 8;
    std::vector<unsigned char> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        unsigned char* p = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
        const bool on = ((x / 4) + (y / 4)) % 2 == 0;
        p[0] = on ? 255 : 0;
        p[1] = 0;
        p[2] = on ? 255 : 0;
        p[3] = 255;
      }
    checker_ = Upload(kSize, kSize, pixels.data(), false);
  }
  return checker_;
}

unsigned GlTextureCache::Get(const std::string& resourcePath) {
  if (auto it = textures_.find(resourcePath); it != textures_.end()) return it->second;
  std::string error;
  const auto file = Resources::Resolve(resourcePath, Texture::kAssetExtension, &error);
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels =
      file ? stbi_load(file->string().c_str(), &w, &h, &channels, STBI_rgb_alpha) : nullptr;
  unsigned id = 0;
  if (pixels) {
    id = Upload(w, h, pixels, true);
    stbi_image_free(pixels);
  } else {
    if (file) error = "texture " + file->string() + " cannot be decoded: " + stbi_failure_reason();
    spdlog::warn("{} (texture \"{}\"); it is drawn as a checker", error, resourcePath);
    id = Checker();
  }
  textures_.emplace(resourcePath, id);
  return id;
}

}  // namespace eng::gl
