#pragma once

#include <string>
#include <unordered_map>

namespace eng::gl {

// Textures by resource path, decoded from PNG and uploaded once with mipmaps. Like
// every colour the toon programs use, texels stay the authored sRGB values from
// file to screen. A texture that is missing or unreadable draws as a checker and
// is reported once.
class GlTextureCache {
 public:
  GlTextureCache() = default;
  ~GlTextureCache();
  GlTextureCache(const GlTextureCache&) = delete;
  GlTextureCache& operator=(const GlTextureCache&) = delete;

  unsigned Get(const std::string& resourcePath);
  // For materials without a texture.
  unsigned White();

 private:
  unsigned Checker();

  std::unordered_map<std::string, unsigned> textures_;
  unsigned white_ = 0;
  unsigned checker_ = 0;
};

}  // namespace eng::gl
