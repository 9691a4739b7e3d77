/*
 * Rasterises glyphs on first use and packs them into pages of pixels kept in main memory. Open
 * loads the libraries and the face and fixes the page size; Get then measures and renders a
 * character, has Place find room for it, copies its pixels in and remembers the result. A changed
 * page is only marked dirty, and uploading it is left to whoever walks pages(). DecodeUtf8 turns
 * text into the code points that Get and Kerning take.
 */
#include "engine/render/gl/GlyphAtlas.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/platform/SdlLibraries.h"

namespace eng::gl {

namespace {
constexpr int kPadding = 1;
constexpr char32_t kReplacement = 0xFFFD;

TTF_Font* Font(void* f) {
  return static_cast<TTF_Font*>(f);
}
}  // namespace

std::unique_ptr<GlyphAtlas> GlyphAtlas::Open(const std::filesystem::path& file, int pixelSize,
                                             int outlinePx, std::string& error) {
  std::string why;
  const SdlFunctions* sdl = SdlLibraries::LoadSdl(why);
  const TtfFunctions* ttf = sdl ? SdlLibraries::LoadTtf(why) : nullptr;
  if (!ttf) {
    error = "the font library cannot be loaded (" + why + ")";
    return nullptr;
  }
  if (!ttf->TTF_WasInit() && ttf->TTF_Init() != 0) {
    error = std::string("cannot start the font library: ") + sdl->SDL_GetError();
    return nullptr;
  }
  TTF_Font* font = ttf->TTF_OpenFont(file.c_str(), std::max(1, pixelSize));
  if (!font) {
    error = "cannot open the font " + file.string() + ": " + sdl->SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<GlyphAtlas> atlas(new GlyphAtlas(*sdl, *ttf));
  atlas->font_ = font;
  // Both metrics are read before the outline is set, so they describe the plain face; Get adds
  // outline_ itself.
  atlas->ascent_ = static_cast<float>(ttf->TTF_FontAscent(font));
  atlas->lineHeight_ = static_cast<float>(ttf->TTF_FontLineSkip(font));
  // Sixteen cells a side, rounded up to a power of two and then clamped: size 20 with outline 2
  // gives 16 * 24 = 384, so 512, while size 100 gives 1600, then 2048, and is held at 1024.
  atlas->pageSize_ = std::clamp(static_cast<int>(std::bit_ceil(static_cast<unsigned>(
                                    16 * (std::max(1, pixelSize) + 2 * std::max(0, outlinePx))))),
                                kMinPageSize, kMaxPageSize);
  atlas->packer_ = ShelfPacker(atlas->pageSize_, kPadding);
  if (outlinePx > 0) {
    ttf->TTF_SetFontOutline(font, outlinePx);
    atlas->outline_ = static_cast<float>(outlinePx);
  }
  return atlas;
}

GlyphAtlas::~GlyphAtlas() {
  if (font_) ttf_.TTF_CloseFont(Font(font_));
}

bool GlyphAtlas::Place(int w, int h, int& page, int& x, int& y) {
  // A glyph too large for an empty page is refused before the packer is asked, so no page is
  // opened for it.
  if (w + kPadding > pageSize_ || h + kPadding > pageSize_) return false;
  const ShelfPacker::Spot spot = packer_.Place(w, h);
  // The spot is taken to lie on the newest page, so the packer must report newPage for the very
  // first glyph. A new page starts fully transparent.
  if (spot.newPage)
    pages_.push_back(
        {std::vector<std::uint8_t>(static_cast<size_t>(pageSize_ * pageSize_ * 4), 0)});
  page = static_cast<int>(pages_.size()) - 1;
  x = spot.x;
  y = spot.y;
  return true;
}

// The reference stays valid as more glyphs are added, since unordered_map does not move its
// elements. A character the face lacks is stored as a copy of the replacement's glyph; the
// replacement itself is not redirected, which ends the recursion. A glyph that cannot be rendered
// or placed keeps page -1 and its advance, and is not tried again.
const GlyphAtlas::Glyph& GlyphAtlas::Get(char32_t c) {
  if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second;
  TTF_Font* font = Font(font_);
  Glyph g;
  if (!ttf_.TTF_GlyphIsProvided32(font, c) && c != kReplacement) {
    g = Get(kReplacement);
    return glyphs_.emplace(c, g).first->second;
  }
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  ttf_.TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &advance);
  g.advance = static_cast<float>(advance);
  SDL_Surface* rendered = ttf_.TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255});
  SDL_Surface* surface =
      rendered ? sdl_.SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (rendered) sdl_.SDL_FreeSurface(rendered);
  int page = 0, x = 0, y = 0;
  if (surface && surface->w > 0 && surface->h > 0 && Place(surface->w, surface->h, page, x, y)) {
    Page& p = pages_[static_cast<size_t>(page)];
    for (int row = 0; row < surface->h; ++row) {
      // Copied row by row, because a surface's pitch may be wider than its pixels and the page has
      // its own row length.
      const auto* src = static_cast<const std::uint8_t*>(surface->pixels) + row * surface->pitch;
      std::memcpy(&p.rgba[(static_cast<size_t>(y + row) * pageSize_ + static_cast<size_t>(x)) * 4],
                  src, static_cast<size_t>(surface->w) * 4);
    }
    p.dirty = true;
    g.page = page;
    g.size = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
    // On a 512 page, a glyph 32 wide placed at x 64 spans u from 0.125 to 0.1875.
    g.uvMin = {static_cast<float>(x) / pageSize_, static_cast<float>(y) / pageSize_};
    g.uvMax = {static_cast<float>(x + surface->w) / pageSize_,
               static_cast<float>(y + surface->h) / pageSize_};
    // The rendered cell spans the face's full height with its top at the ascent;
    // an outline widens it by its width on every side.
    g.offset = {-outline_, ascent_ + outline_ - g.size.y};
  }
  if (surface) sdl_.SDL_FreeSurface(surface);
  return glyphs_.emplace(c, g).first->second;
}

float GlyphAtlas::Kerning(char32_t left, char32_t right) const {
  return static_cast<float>(ttf_.TTF_GetFontKerningSizeGlyphs32(Font(font_), left, right));
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int extra = b < 0x80           ? 0
                      : (b >> 5) == 0x6  ? 1
                      : (b >> 4) == 0xE  ? 2
                      : (b >> 3) == 0x1E ? 3
                                         : -1;
    // A byte that cannot start a sequence, or a sequence cut off by the end of the text, costs one
    // byte and gives one U+FFFD.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: for C3 A9 it is 0x1F, leaving 3, and the next byte
    // makes it (3 << 6) | 0x29 = 0xE9.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((cont & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (cont & 0x3F);
    }
    if (!ok) {
      out.push_back(kReplacement);
      // Skips only the lead byte, so the one that broke the sequence is read afresh: C3 41 gives
      // U+FFFD and then "A".
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace eng::gl
