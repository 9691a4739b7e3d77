/*
 * Draws the scene's screen canvases over the finished 3D frame. Draw gathers the elements of each
 * canvas into one batch in surface pixels, then submits it through an orthographic projection of
 * the same size. Gathering can already change GL state, so a SavedState is taken first and puts
 * the state back on each way out after that. Init has to succeed before Draw does anything.
 */
#include "engine/render/gl/OverlayRenderer.h"

#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/OverlayHitTest.h"
#include "engine/render/gl/Gl.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"

namespace eng::gl {

namespace {

// Everything Draw changes, put back afterwards so the 3D renderer's state survives.
class SavedState {
 public:
  // The active unit is read before switching to unit 0, so that the caller's choice is kept and
  // texture_ is unit 0's binding.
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
  // The texture is bound before the active unit is put back, because it belongs to unit 0; that
  // unit must therefore be the active one when this runs. The index buffer returns with its vertex
  // array, but GL_ARRAY_BUFFER is not part of that array and is bound separately.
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
  // enabled_[i] holds the state of kCaps[i]. A further capability switched while drawing has to be
  // listed here, or it leaks into the 3D renderer.
  static constexpr std::array<GLenum, 5> kCaps{GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE,
                                               GL_SCISSOR_TEST, GL_STENCIL_TEST};
  GLint program_ = 0, vao_ = 0, buffer_ = 0, activeTexture_ = 0, texture_ = 0;
  std::array<GLint, 4> viewport_{}, scissor_{}, blend_{};
  std::array<GLint, 2> equation_{};
  GLboolean depthMask_ = GL_TRUE;
  std::array<GLboolean, kCaps.size()> enabled_{};
};

}  // namespace

OverlayRenderer::OverlayRenderer() = default;
OverlayRenderer::~OverlayRenderer() = default;

bool OverlayRenderer::Init(std::string& error) {
  return elements_.Init(error);
}

int OverlayRenderer::Draw(Scene& scene, int widthPx, int heightPx) {
  if (!elements_.ready() || widthPx <= 0 || heightPx <= 0) return 0;
  // On a 1600 x 900 surface with a Screen of 800 x 600 this is (2, 1.5).
  const Vec2 pixelsPerUnit{static_cast<float>(widthPx) / static_cast<float>(Screen::width()),
                           static_cast<float>(heightPx) / static_cast<float>(Screen::height())};
  // Glyphs get one scale for both axes, the smaller one: 1.5 in the example above.
  const float glyphPixels = std::min(pixelsPerUnit.x, pixelsPerUnit.y);
  // Overlay pixels to surface pixels; the overlay is flat, whatever depth its
  // elements were given.
  const Mat4 toSurface = glm::scale(Mat4(1), Vec3(pixelsPerUnit, 0));
  // Sprites and glyph pages are uploaded while the frame is gathered, so the saved
  // state covers that too.
  SavedState saved;
  batch_.Clear({0, 0, widthPx, heightPx});
  for (Canvas* canvas : ScreenCanvasesInDrawOrder(scene))
    elements_.Add(canvas->gameObject(), toSurface, glyphPixels, batch_);
  // Nothing was gathered, so the viewport and tests stay untouched; saved still undoes what
  // gathering changed.
  if (batch_.commands().empty()) return 0;
  glViewport(0, 0, widthPx, heightPx);
  // With depth and stencil tests off, what lies on top is decided by the order of drawing alone.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  // Puts (0, 0) at the bottom-left with y up, one unit per surface pixel. The flattened depth of 0
  // lies midway between the planes at -1 and 1, so nothing is clipped by depth.
  elements_.Submit(batch_, glm::ortho(0.0f, static_cast<float>(widthPx), 0.0f,
                                      static_cast<float>(heightPx), -1.0f, 1.0f));
  CheckErrors("the overlay pass");
  return static_cast<int>(batch_.commands().size());
}

}  // namespace eng::gl
