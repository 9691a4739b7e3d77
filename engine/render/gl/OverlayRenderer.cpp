#include "engine/render/gl/OverlayRenderer.h"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/input/OverlayHitTest.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlyphAtlas.h"
#include "engine/render/gl/OverlayFill.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

namespace eng::gl {

namespace {

// Written once for both desktop GL 3.3 and GLSL ES 3.00: only the version line differs.
constexpr const char* kVersion = "#version 330 core\n";
constexpr const char* kVertexShader = R"(
uniform vec2 uViewport;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

constexpr int kCheckerSize = 8;

bool Compile(GLenum kind, const char* body, GLuint& shader, std::string& error) {
  shader = glCreateShader(kind);
  const char* parts[] = {kVersion, body};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  std::array<char, 2048> log{};
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string("overlay ") + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
          " shader does not compile: " + log.data();
  return false;
}

GLuint MakeTexture(int w, int h, const unsigned char* rgba, bool mipmaps) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  return t;
}

// Everything Draw changes, put back afterwards so the 3D renderer's state survives.
class SavedState {
 public:
  SavedState() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao_);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer_);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    glGetIntegerv(GL_VIEWPORT, viewport_.data());
    glGetIntegerv(GL_SCISSOR_BOX, scissor_.data());
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend_[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &blend_[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend_[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blend_[3]);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation_[0]);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equation_[1]);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask_);
    for (size_t i = 0; i < kCaps.size(); ++i) enabled_[i] = glIsEnabled(kCaps[i]);
  }
  ~SavedState() {
    glUseProgram(static_cast<GLuint>(program_));
    glBindVertexArray(static_cast<GLuint>(vao_));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer_));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    glActiveTexture(static_cast<GLenum>(activeTexture_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glScissor(scissor_[0], scissor_[1], scissor_[2], scissor_[3]);
    glBlendFuncSeparate(static_cast<GLenum>(blend_[0]), static_cast<GLenum>(blend_[1]),
                        static_cast<GLenum>(blend_[2]), static_cast<GLenum>(blend_[3]));
    glBlendEquationSeparate(static_cast<GLenum>(equation_[0]), static_cast<GLenum>(equation_[1]));
    glDepthMask(depthMask_);
    for (size_t i = 0; i < kCaps.size(); ++i)
      enabled_[i] ? glEnable(kCaps[i]) : glDisable(kCaps[i]);
  }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

 private:
  static constexpr std::array<GLenum, 5> kCaps{GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE,
                                               GL_SCISSOR_TEST, GL_FRAMEBUFFER_SRGB};
  GLint program_ = 0, vao_ = 0, buffer_ = 0, activeTexture_ = 0, texture_ = 0;
  std::array<GLint, 4> viewport_{}, scissor_{}, blend_{};
  std::array<GLint, 2> equation_{};
  GLboolean depthMask_ = GL_TRUE;
  std::array<GLboolean, kCaps.size()> enabled_{};
};

UiVertex Vertex(Vec2 pixel, Vec2 uv, const Color& c, float alpha) {
  return {pixel.x, pixel.y, uv.x, uv.y, c.r, c.g, c.b, alpha};
}

}  // namespace

OverlayRenderer::OverlayRenderer() = default;

OverlayRenderer::~OverlayRenderer() {
  atlases_.clear();
  // Without a context (Init never ran) there is nothing to give back.
  if (!program_) return;
  glDeleteProgram(program_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteTextures(1, &white_);
  glDeleteTextures(1, &checker_);
  for (auto& [name, t] : sprites_)
    if (t != checker_) glDeleteTextures(1, &t);
}

bool OverlayRenderer::Init(std::string& error) {
  if (epoxy_gl_version() < 33) {
    error = "the overlay needs OpenGL 3.3; this context offers " +
            std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  GLuint vs = 0, fs = 0;
  const bool compiled = Compile(GL_VERTEX_SHADER, kVertexShader, vs, error) &&
                        Compile(GL_FRAGMENT_SHADER, kFragmentShader, fs, error);
  if (!compiled) {
    glDeleteShader(vs);
    glDeleteShader(fs);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    std::array<char, 2048> log{};
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string("overlay shader does not link: ") + log.data();
    glDeleteProgram(program);
    return false;
  }
  program_ = program;
  viewportLocation_ = glGetUniformLocation(program_, "uViewport");
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
  glUseProgram(0);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  constexpr GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, r)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  const unsigned char white[4] = {255, 255, 255, 255};
  white_ = MakeTexture(1, 1, white, false);
  // A missing picture shows as a loud magenta checker instead of vanishing.
  std::vector<unsigned char> checker(kCheckerSize * kCheckerSize * 4);
  for (int y = 0; y < kCheckerSize; ++y)
    for (int x = 0; x < kCheckerSize; ++x) {
      unsigned char* p = &checker[static_cast<size_t>((y * kCheckerSize + x) * 4)];
      const bool odd = ((x / 2) + (y / 2)) % 2 != 0;
      p[0] = 255;
      p[1] = odd ? 0 : 255;
      p[2] = 255;
      p[3] = 255;
    }
  checker_ = MakeTexture(kCheckerSize, kCheckerSize, checker.data(), false);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

int OverlayRenderer::Draw(Scene& scene, int widthPx, int heightPx) {
  if (!program_ || widthPx <= 0 || heightPx <= 0) return 0;
  pixelsPerUnit_ = {static_cast<float>(widthPx) / static_cast<float>(Screen::width()),
                    static_cast<float>(heightPx) / static_cast<float>(Screen::height())};
  scale_ = std::min(pixelsPerUnit_.x, pixelsPerUnit_.y);
  // Sprites and glyph pages are uploaded while the frame is gathered, so the saved
  // state covers that too.
  SavedState saved;
  batch_.Clear({0, 0, widthPx, heightPx});
  for (Canvas* canvas : ScreenCanvasesInDrawOrder(scene)) Collect(canvas->gameObject());
  if (batch_.commands().empty()) return 0;
  Submit(widthPx, heightPx);
  return static_cast<int>(batch_.commands().size());
}

void OverlayRenderer::Collect(GameObject& obj) {
  if (!obj.activeInHierarchy()) return;
  if (const Image* image = obj.GetComponent<Image>(); image && image->enabled()) AddImage(*image);
  if (const Text* text = obj.GetComponent<Text>(); text && text->enabled()) AddText(*text);
  for (Transform* child : obj.transform().children()) Collect(child->gameObject());
}

void OverlayRenderer::AddImage(const Image& image) {
  const RectTransform* rt = image.gameObject().GetComponent<RectTransform>();
  const float alpha = image.visibleAlpha();
  if (!rt || alpha <= 0) return;
  const std::vector<Vec2> shape =
      FillPolygon(image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount());
  if (shape.empty()) return;
  const unsigned int texture = image.sprite.empty() ? white_ : SpriteTexture(image.sprite);
  const RectTransform::Rect r = rt->rect();
  const Transform& t = image.transform();
  std::vector<UiVertex> fan;
  fan.reserve(shape.size());
  for (const Vec2& q : shape) {
    const Vec2 local = r.min + q * r.size;
    const Vec3 screen = t.TransformPoint({local.x, local.y, 0});
    // Pictures are stored top row first.
    fan.push_back(
        Vertex(Vec2{screen.x, screen.y} * pixelsPerUnit_, {q.x, 1 - q.y}, image.color, alpha));
  }
  batch_.AddFan(texture, fan.data(), static_cast<int>(fan.size()));
}

void OverlayRenderer::AddText(const Text& text) {
  const RectTransform* rt = text.gameObject().GetComponent<RectTransform>();
  const float groupAlpha = CanvasGroup::AlphaAt(text.gameObject());
  if (!rt || groupAlpha <= 0 || text.text.empty() || text.fontSize <= 0) return;
  // Glyphs are drawn at the size they take on this surface, so text stays sharp
  // at any window size; an element's own scale (a pulsing button) only stretches them.
  const int pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize * scale_)));
  const float toUnits = static_cast<float>(text.fontSize) / static_cast<float>(pixelSize);
  GlyphAtlas* fill = Atlas(text.font, pixelSize, 0);
  if (!fill) return;
  const int outlinePx = text.outlineWidth > 0 && text.outlineColor.a > 0
                            ? std::max(1, static_cast<int>(std::lround(text.outlineWidth * scale_)))
                            : 0;
  GlyphAtlas* outline = outlinePx > 0 ? Atlas(text.font, pixelSize, outlinePx) : nullptr;

  std::vector<std::u32string> lines(1);
  for (char32_t c : DecodeUtf8(text.text)) {
    if (c == U'\n')
      lines.emplace_back();
    else if (c != U'\r')
      lines.back().push_back(c);
  }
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
  const float top = r.min.y + (r.size.y + lineHeight * static_cast<float>(lines.size())) * 0.5f;
  for (size_t li = 0; li < lines.size(); ++li) {
    const std::u32string& line = lines[li];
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
    const float baseline = top - fill->ascent() * toUnits - lineHeight * static_cast<float>(li);
    for (size_t i = 0; i < line.size(); ++i)
      placed.push_back({&fill->Get(line[i]),
                        outline ? &outline->Get(line[i]) : nullptr,
                        {left + x[i] * toUnits, baseline}});
  }

  const Transform& t = text.transform();
  auto emit = [&](GlyphAtlas& atlas, const GlyphAtlas::Glyph& g, Vec2 pen, const Color& c) {
    if (g.page < 0) return;
    const Vec2 lo = pen + g.offset * toUnits;
    const Vec2 hi = lo + g.size * toUnits;
    const std::array<Vec2, 4> corners{{{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}}};
    const std::array<Vec2, 4> uvs{{{g.uvMin.x, g.uvMax.y},
                                   {g.uvMin.x, g.uvMin.y},
                                   {g.uvMax.x, g.uvMin.y},
                                   {g.uvMax.x, g.uvMax.y}}};
    std::array<UiVertex, 4> quad{};
    for (size_t k = 0; k < 4; ++k) {
      const Vec3 s = t.TransformPoint({corners[k].x, corners[k].y, 0});
      quad[k] = Vertex(Vec2{s.x, s.y} * pixelsPerUnit_, uvs[k], c, c.a * groupAlpha);
    }
    batch_.AddFan(atlas.pages()[static_cast<size_t>(g.page)].texture, quad.data(), 4);
  };
  if (outline)
    for (const Placed& p : placed) emit(*outline, *p.outline, p.pen, text.outlineColor);
  if (text.color.a > 0)
    for (const Placed& p : placed) emit(*fill, *p.fill, p.pen, text.color);
}

unsigned int OverlayRenderer::SpriteTexture(const std::string& sprite) {
  if (auto it = sprites_.find(sprite); it != sprites_.end()) return it->second;
  unsigned int texture = checker_;
  auto asset = Resources::Load<Texture>(sprite);
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels =
      asset ? stbi_load(asset->file().c_str(), &w, &h, &channels, STBI_rgb_alpha) : nullptr;
  if (pixels) {
    texture = MakeTexture(w, h, pixels, true);
    glBindTexture(GL_TEXTURE_2D, 0);
    stbi_image_free(pixels);
  } else if (asset) {
    // A missing file was already reported by the resource loader.
    spdlog::warn("overlay: picture {} cannot be read ({}); drawing a checker in its place",
                 asset->file().string(), stbi_failure_reason());
  }
  sprites_.emplace(sprite, texture);
  return texture;
}

GlyphAtlas* OverlayRenderer::Atlas(const std::string& font, int pixelSize, int outlinePx) {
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
  if (!atlas && warned_.insert(file.string()).second) spdlog::warn("overlay: {}", error);
  GlyphAtlas* raw = atlas.get();
  atlases_.emplace(key, std::move(atlas));
  return raw;
}

void OverlayRenderer::UploadGlyphPages() {
  for (auto& [key, atlas] : atlases_) {
    if (!atlas) continue;
    for (GlyphAtlas::Page& page : atlas->pages()) {
      if (!page.dirty) continue;
      if (!page.texture) {
        page.texture =
            MakeTexture(GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, page.rgba.data(), false);
      } else {
        glBindTexture(GL_TEXTURE_2D, page.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GlyphAtlas::kPageSize, GlyphAtlas::kPageSize,
                        GL_RGBA, GL_UNSIGNED_BYTE, page.rgba.data());
      }
      page.dirty = false;
    }
  }
}

void OverlayRenderer::Submit(int widthPx, int heightPx) {
  glUseProgram(program_);
  glUniform2f(viewportLocation_, static_cast<float>(widthPx), static_cast<float>(heightPx));
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t bytes = batch_.vertices().size() * sizeof(UiVertex);
  if (bytes > vboCapacity_) {
    vboCapacity_ = std::max(bytes, vboCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch_.vertices().data());
  glViewport(0, 0, widthPx, heightPx);
  glEnable(GL_BLEND);
  glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  // Overlay colours are the designer's as they should look, not light to be encoded.
  glDisable(GL_FRAMEBUFFER_SRGB);
  glEnable(GL_SCISSOR_TEST);
  glActiveTexture(GL_TEXTURE0);
  for (const UiBatch::Command& c : batch_.commands()) {
    glScissor(c.scissor.x, c.scissor.y, c.scissor.width, c.scissor.height);
    glBindTexture(GL_TEXTURE_2D, c.texture);
    glDrawArrays(GL_TRIANGLES, c.first, c.count);
  }
}

}  // namespace eng::gl
