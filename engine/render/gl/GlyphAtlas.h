#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/ShelfPacker.h"

namespace eng {
struct SdlFunctions;
struct TtfFunctions;
}  // namespace eng

namespace eng::gl {

// The glyphs of one TrueType face at one pixel size (or their outlines of a given
// width, drawn under them), rasterised by SDL2_ttf on first use
// into shared texture pages (white, coverage in alpha) and kept there, so a text
// that changes every frame costs no new rasterising once its characters were seen.
class GlyphAtlas {
 public:
  // Pages are square, sized for about sixteen rows of sixteen glyphs, between these:
  // a small size (a label far down the road) keeps a small page.
  static constexpr int kMinPageSize = 256;
  static constexpr int kMaxPageSize = 1024;

  struct Glyph {
    int page = -1;     // -1: nothing to draw (a space)
    Vec2 uvMin{0, 0};  // texture coordinates, v down from the page's top row
    Vec2 uvMax{0, 0};
    Vec2 size{0, 0};    // pixels
    Vec2 offset{0, 0};  // from the pen on the baseline to the glyph's bottom-left, y up
    float advance = 0;
  };

  // Null with the reason in error when the face cannot be opened.
  static std::unique_ptr<GlyphAtlas> Open(const std::filesystem::path& file, int pixelSize,
                                          int outlinePx, std::string& error);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  const Glyph& Get(char32_t c);
  float Kerning(char32_t left, char32_t right) const;
  float ascent() const { return ascent_; }
  float lineHeight() const { return lineHeight_; }
  int pageSize() const { return pageSize_; }

  // Pages as RGBA8 rows top first; `dirty` marks a page with glyphs not yet uploaded.
  struct Page {
    std::vector<std::uint8_t> rgba;
    unsigned int texture = 0;
    bool dirty = true;
  };
  std::vector<Page>& pages() { return pages_; }

 private:
  GlyphAtlas(const SdlFunctions& sdl, const TtfFunctions& ttf) : sdl_(sdl), ttf_(ttf) {}
  bool Place(int w, int h, int& page, int& x, int& y);

  const SdlFunctions& sdl_;
  const TtfFunctions& ttf_;
  void* font_ = nullptr;
  float ascent_ = 0;
  float outline_ = 0;
  float lineHeight_ = 0;
  int pageSize_ = kMaxPageSize;
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::vector<Page> pages_;
  ShelfPacker packer_{kMaxPageSize, 0};
};

// Decodes UTF-8; a malformed byte reads as U+FFFD so a broken string still shows.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace eng::gl
