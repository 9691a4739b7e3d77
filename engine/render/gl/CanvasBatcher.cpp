/*
 * Walks a tree of overlay elements, turns pictures and texts into triangle fans in a caller's
 * batch, and draws such a batch with one shader and one vertex buffer. Init must succeed first;
 * until then Add and Submit do nothing. Add stores the batch, matrix and letter scale for the
 * length of one walk, and the element methods read them from there. Pictures and fonts are looked
 * up once and then kept, failures included, so a missing one costs a single attempt.
 */
#include "engine/render/gl/CanvasBatcher.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/Gl.h"
#include "engine/render/gl/GlShader.h"
#include "engine/render/gl/GlyphAtlas.h"
#include "engine/render/gl/OverlayFill.h"
#include "engine/render/gl/SpriteAtlas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng::gl {

namespace {

UiVertex Vertex(const Vec3& p, Vec2 uv, const Color& c, float alpha) {
  return {p.x, p.y, p.z, uv.x, uv.y, c.r, c.g, c.b, alpha};
}

// The element lies in the plane z = 0 of its own space; w = 1 lets the matrix's translation apply.
Vec3 Place(const Mat4& m, Vec2 local) {
  return Vec3(m * Vec4(local.x, local.y, 0, 1));
}

}  // namespace

CanvasBatcher::CanvasBatcher() = default;

CanvasBatcher::~CanvasBatcher() {
  atlases_.clear();
  // Without a context (Init never ran) there is nothing to give back.
  if (!ready()) return;
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

bool CanvasBatcher::Init(std::string& error) {
  if (!ContextSuffices()) {
    // The version is a two-digit number, so 33 is printed as 3.3.
    error = "the overlay needs OpenGL 3.3 or OpenGL ES 3.0; this context offers " +
            std::to_string(ContextVersion() / 10) + "." + std::to_string(ContextVersion() % 10);
    return false;
  }
  if (!shader_.BuildFiles("Canvas", "Canvas.vert", "Canvas.frag", error)) return false;
  // glUniform1i writes to the program in use, so Use must come first. Unit 0 is the one Submit
  // binds its textures to.
  shader_.Use();
  glUniform1i(shader_.Uniform("u_texture"), 0);
  glUseProgram(0);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // glVertexAttribPointer records the buffer bound at the time of the call, so vbo_ has to be
  // bound before the three attributes below: position at 0, texture coordinates at 1, colour at 2.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  constexpr GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, r)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  // Plain rectangles sample the atlas too, so they join the pictures' draw calls.
  const unsigned char white[4] = {255, 255, 255, 255};
  white_ = sprites_.Add(1, 1, white);
  return true;
}

void CanvasBatcher::Add(GameObject& root, const Mat4& toBatch, float glyphPixels, UiBatch& batch) {
  if (!ready()) return;
  // The batch is borrowed for this walk and let go afterwards; AddImage and AddText may run only
  // in between.
  batch_ = &batch;
  toBatch_ = toBatch;
  glyphPixels_ = glyphPixels;
  Collect(root);
  batch_ = nullptr;
}

void CanvasBatcher::Collect(GameObject& obj) {
  // An inactive object ends the walk here, so its children are skipped with it.
  if (!obj.activeInHierarchy()) return;
  // The order of these three steps is the drawing order: an object's text lies over its own
  // picture, and its children lie over both.
  if (const Image* image = obj.GetComponent<Image>(); image && image->enabled()) AddImage(*image);
  if (const Text* text = obj.GetComponent<Text>(); text && text->enabled()) AddText(*text);
  for (Transform* child : obj.transform().children()) Collect(child->gameObject());
}

void CanvasBatcher::AddImage(const Image& image) {
  const RectTransform* rt = image.gameObject().GetComponent<RectTransform>();
  const float alpha = image.visibleAlpha();
  if (!rt || alpha <= 0) return;
  // The shape comes in fractions of the rectangle, y upwards. With a rectangle from (-50, -20)
  // sized 100 by 40, the point (0.5, 1) lands at (0, 20) and samples the middle of the picture's
  // top row, as 1 - 1 = 0 in v.
  const std::vector<Vec2> shape =
      FillPolygon(image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount());
  if (shape.empty()) return;
  const SpriteAtlas::Placed& sprite = image.sprite.empty() ? white_ : Sprite(image.sprite);
  const RectTransform::Rect r = rt->rect();
  const Mat4 toBatch = toBatch_ * image.transform().LocalToWorldMatrix();
  const Vec2 uvSize = sprite.uvMax - sprite.uvMin;
  std::vector<UiVertex> fan;
  fan.reserve(shape.size());
  for (const Vec2& q : shape)
    // Pictures are stored top row first.
    fan.push_back(Vertex(Place(toBatch, r.min + q * r.size),
                         sprite.uvMin + Vec2{q.x, 1 - q.y} * uvSize, image.color, alpha));
  batch_->AddFan(sprite.texture, fan.data(), static_cast<int>(fan.size()));
}

void CanvasBatcher::AddText(const Text& text) {
  const RectTransform* rt = text.gameObject().GetComponent<RectTransform>();
  const float groupAlpha = CanvasGroup::AlphaAt(text.gameObject());
  if (!rt || groupAlpha <= 0 || text.text.empty() || text.fontSize <= 0) return;
  // Glyphs are drawn at the size they take on this surface, so text stays sharp
  // at any window size; an element's own scale (a pulsing button) only stretches them.
  const int pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize * glyphPixels_)));
  // Turns glyph pixels back into layout units and takes out the rounding of pixelSize. A size of
  // 15 at 1.5 pixels a unit is rasterised at 23 pixels, and 15 / 23 brings it back to exactly 15
  // units.
  const float toUnits = static_cast<float>(text.fontSize) / static_cast<float>(pixelSize);
  GlyphAtlas* fill = Atlas(text.font, pixelSize, 0);
  if (!fill) return;
  // A visible outline is at least one pixel wide, however small the surface; 0 means there is
  // none.
  const int outlinePx =
      text.outlineWidth > 0 && text.outlineColor.a > 0
          ? std::max(1, static_cast<int>(std::lround(text.outlineWidth * glyphPixels_)))
          : 0;
  GlyphAtlas* outline = outlinePx > 0 ? Atlas(text.font, pixelSize, outlinePx) : nullptr;

  // Starts with one line, so text without a break still has a line to fill. A break at the very
  // end adds an empty line, which counts in the height; carriage returns are dropped.
  std::vector<std::u32string> lines(1);
  for (char32_t c : DecodeUtf8(text.text)) {
    if (c == U'\n')
      lines.emplace_back();
    else if (c != U'\r')
      lines.back().push_back(c);
  }
  // Every glyph is requested before the upload, so the pages these requests touch have their
  // textures by the time emit copies a page's texture into the batch.
  for (const std::u32string& line : lines)
    for (char32_t c : line) {
      fill->Get(c);
      if (outline) outline->Get(c);
    }
  UploadGlyphPages();

  // The pen positions come from the plain face; an outline is drawn around each
  // glyph at the same place, underneath.
  struct Placed {
    const GlyphAtlas::Glyph* fill;
    const GlyphAtlas::Glyph* outline;
    Vec2 pen;
  };
  std::vector<Placed> placed;
  const RectTransform::Rect r = rt->rect();
  const float lineHeight = fill->lineHeight() * toUnits;
  // Centres the block of lines vertically. In a rectangle from -20 to 20, two lines of 15 give a
  // top of -20 + (40 + 30) / 2 = 15, so they fill 15 down to -15. Lines that do not fit spill
  // equally above and below.
  const float top = r.min.y + (r.size.y + lineHeight * static_cast<float>(lines.size())) * 0.5f;
  for (size_t li = 0; li < lines.size(); ++li) {
    const std::u32string& line = lines[li];
    // x[i] is the pen position before letter i, in glyph pixels, and the extra last entry is the
    // width of the whole line. An empty line keeps its single 0 and so has no width.
    std::vector<float> x(line.size() + 1, 0);
    for (size_t i = 0; i < line.size(); ++i) {
      x[i + 1] = x[i] + fill->Get(line[i]).advance;
      if (i + 1 < line.size()) x[i + 1] += fill->Kerning(line[i], line[i + 1]);
    }
    const float width = x.back() * toUnits;
    const float left = text.alignment == Text::Alignment::Left ? r.min.x
                       : text.alignment == Text::Alignment::Right
                           ? r.max().x - width
                           : r.min.x + (r.size.x - width) * 0.5f;
    // y points up, so the baseline lies one ascent below the line's top and each further line goes
    // down by lineHeight.
    const float baseline = top - fill->ascent() * toUnits - lineHeight * static_cast<float>(li);
    for (size_t i = 0; i < line.size(); ++i)
      placed.push_back({&fill->Get(line[i]),
                        outline ? &outline->Get(line[i]) : nullptr,
                        {left + x[i] * toUnits, baseline}});
  }

  const Mat4 toBatch = toBatch_ * text.transform().LocalToWorldMatrix();
  auto emit = [&](GlyphAtlas& atlas, const GlyphAtlas::Glyph& g, Vec2 pen, const Color& c) {
    // A negative page marks a glyph with nothing to draw; its advance has already been counted in
    // the pen positions.
    if (g.page < 0) return;
    const Vec2 lo = pen + g.offset * toUnits;
    const Vec2 hi = lo + g.size * toUnits;
    const std::array<Vec2, 4> corners{{{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}}};
    // Pages are stored top row first, so the lower corners take uvMax.y and the upper ones
    // uvMin.y.
    const std::array<Vec2, 4> uvs{{{g.uvMin.x, g.uvMax.y},
                                   {g.uvMin.x, g.uvMin.y},
                                   {g.uvMax.x, g.uvMin.y},
                                   {g.uvMax.x, g.uvMax.y}}};
    std::array<UiVertex, 4> quad{};
    for (size_t k = 0; k < 4; ++k)
      quad[k] = Vertex(Place(toBatch, corners[k]), uvs[k], c, c.a * groupAlpha);
    batch_->AddFan(atlas.pages()[static_cast<size_t>(g.page)].texture, quad.data(), 4);
  };
  // All outlines go in before any fill, so the outline of one letter cannot cover the face of its
  // neighbour. The two are independent: text with a transparent face still shows its outline.
  if (outline)
    for (const Placed& p : placed) emit(*outline, *p.outline, p.pen, text.outlineColor);
  if (text.color.a > 0)
    for (const Placed& p : placed) emit(*fill, *p.fill, p.pen, text.color);
}

// Finds where a picture lies, on first use by one of three ways: too large for the atlas, it gets
// a texture of its own; otherwise it is decoded into the atlas; if that fails, the checker stands
// in. The reference points into a std::map, so later insertions leave it valid.
const SpriteAtlas::Placed& CanvasBatcher::Sprite(const std::string& sprite) {
  if (auto it = pictures_.find(sprite); it != pictures_.end()) return it->second;
  // A missing picture shows as a loud checker instead of vanishing.
  SpriteAtlas::Placed placed{textures_.Checker()};
  GlTextureCache::Picture picture;
  std::string error;
  auto asset = Resources::Load<Texture>(sprite);
  // Decided from the size alone, before any pixels are decoded here.
  if (asset && !SpriteAtlas::Fits(asset->width(), asset->height()))
    placed.texture = textures_.Get(sprite);
  else if (asset && GlTextureCache::Read(asset->file(), picture, error))
    placed = sprites_.Add(picture.width, picture.height, picture.rgba.data());
  else if (asset)
    // A missing file was already reported by the resource loader.
    spdlog::warn("overlay: {}; drawing a checker in its place", error);
  return pictures_.emplace(sprite, placed).first->second;
}

// Keeps one atlas for each font, pixel size and outline width. A null is stored as well, so a face
// that cannot be opened is tried once per key, and AddText leaves such text out.
GlyphAtlas* CanvasBatcher::Atlas(const std::string& font, int pixelSize, int outlinePx) {
  const auto key = std::make_tuple(font, pixelSize, outlinePx);
  if (auto it = atlases_.find(key); it != atlases_.end()) return it->second.get();
  std::filesystem::path file = kDefaultFont;
  if (!font.empty()) {
    if (auto resolved = Resources::Resolve(font, ".ttf");
        resolved && std::filesystem::exists(*resolved))
      file = *resolved;
    else if (warned_.insert(font).second)
      spdlog::warn("overlay: font \"{}\" not found; using the default face", font);
  }
  std::string error;
  auto atlas = GlyphAtlas::Open(file, pixelSize, outlinePx, error);
  // warned_ holds font names and file paths alike, so a bad file is reported once, not once for
  // every size it is asked for.
  if (!atlas && warned_.insert(file.string()).second) spdlog::warn("overlay: {}", error);
  GlyphAtlas* raw = atlas.get();
  atlases_.emplace(key, std::move(atlas));
  return raw;
}

void CanvasBatcher::UploadGlyphPages() {
  // Goes through all atlases, not just those of the current text, but sends only the pages marked
  // dirty.
  for (auto& [key, atlas] : atlases_) {
    if (!atlas) continue;
    for (GlyphAtlas::Page& page : atlas->pages()) {
      if (!page.dirty) continue;
      if (!page.texture) {
        page.texture =
            GlTextureCache::Upload(atlas->pageSize(), atlas->pageSize(), page.rgba.data(),
                                   GlTextureCache::Filter::Linear, GlTextureCache::Wrap::Clamp);
      } else {
        // An existing page is overwritten in place and keeps its texture name, so commands already
        // recorded in a batch still point to the right texture.
        glBindTexture(GL_TEXTURE_2D, page.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas->pageSize(), atlas->pageSize(), GL_RGBA,
                        GL_UNSIGNED_BYTE, page.rgba.data());
      }
      page.dirty = false;
    }
  }
}

void CanvasBatcher::Submit(const UiBatch& batch, const Mat4& toClip, const DistanceFog& fog) {
  // Leaves before touching any GL state, so an empty batch changes nothing for the caller.
  if (!ready() || batch.commands().empty()) return;
  shader_.Use();
  glUniformMatrix4fv(shader_.Uniform("u_toClip"), 1, GL_FALSE, &toClip[0][0]);
  glUniform3f(shader_.Uniform("u_eye"), fog.eye.x, fog.eye.y, fog.eye.z);
  glUniform2f(shader_.Uniform("u_fogRange"), fog.start, fog.end);
  glUniform3f(shader_.Uniform("u_horizon"), fog.horizon.x, fog.horizon.y, fog.horizon.z);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t bytes = batch.vertices().size() * sizeof(UiVertex);
  // The buffer never shrinks and at least doubles when it grows: with room for 1000 bytes, a batch
  // of 1200 raises it to 2000. This keeps slowly growing batches from reallocating on every call.
  if (bytes > vboCapacity_) {
    vboCapacity_ = std::max(bytes, vboCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch.vertices().data());
  glEnable(GL_BLEND);
  glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  // Alpha gets its own factors so the target's coverage stays right: half-transparent paint on an
  // opaque surface gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75 and leave the
  // surface partly see-through.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Elements of one canvas share a plane: later ones must not fail against earlier ones.
  glDepthMask(GL_FALSE);
  // A sign is seen from either side.
  glDisable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);
  glActiveTexture(GL_TEXTURE0);
  // Commands are drawn in the order they were recorded, which is what puts later elements on top.
  for (const UiBatch::Command& c : batch.commands()) {
    glScissor(c.scissor.x, c.scissor.y, c.scissor.width, c.scissor.height);
    glBindTexture(GL_TEXTURE_2D, c.texture);
    glDrawArrays(GL_TRIANGLES, c.first, c.count);
  }
}

}  // namespace eng::gl
