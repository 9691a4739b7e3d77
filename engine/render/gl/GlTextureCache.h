#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng::gl {

// Every texture the backend makes goes through here. Textures by resource path are
// decoded from PNG and uploaded once with mipmaps; like every colour the material
// programs use, texels stay the authored sRGB values from file to screen. A texture
// that is missing or unreadable draws as a checker and is reported once.
class GlTextureCache {
 public:
  enum class Wrap { Repeat, Clamp };
  enum class Filter { Nearest, Linear, Mipmapped };
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // top row first
  };

  // World textures tile; overlay pictures are clamped, so their edges stay clean.
  explicit GlTextureCache(Wrap wrap = Wrap::Repeat) : wrap_(wrap) {}
  ~GlTextureCache();
  GlTextureCache(const GlTextureCache&) = delete;
  GlTextureCache& operator=(const GlTextureCache&) = delete;

  // Decodes a PNG file to RGBA8; false with the file and the reason in error.
  static bool Read(const std::filesystem::path& file, Picture& picture, std::string& error);
  // A new texture of RGBA8 texels (top row first; null leaves them undefined) that
  // the caller owns.
  static unsigned Upload(int width, int height, const unsigned char* rgba, Filter filter,
                         Wrap wrap);

  unsigned Get(const std::string& resourcePath);
  // For materials without a texture.
  unsigned White();
  // Magenta and black, large enough to read at a glance on any object.
  unsigned Checker();

 private:
  Wrap wrap_;
  std::unordered_map<std::string, unsigned> textures_;
  unsigned white_ = 0;
  unsigned checker_ = 0;
};

}  // namespace eng::gl
