/*
 * Redirects a frame into an offscreen colour texture with its own depth and stencil storage, then
 * draws that texture through the Smooth shader into the caller's framebuffer. Init has to succeed
 * first, and Finish belongs only after a Begin that returned true, since it reads the texture and
 * size Begin left behind. Both are kept from frame to frame and rebuilt when the size changes.
 */
#include "engine/render/gl/EdgeSmoothing.h"

#include <spdlog/spdlog.h>

#include "engine/render/gl/Gl.h"
#include "engine/render/gl/GlTextureCache.h"

namespace eng::gl {

EdgeSmoothing::~EdgeSmoothing() {
  Release();
}

void EdgeSmoothing::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  framebuffer_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

bool EdgeSmoothing::Init(std::string& error) {
  if (!shader_.BuildFiles("Smooth", "Smooth.vert", "Smooth.frag", error)) return false;
  shader_.Use();
  glUniform1i(shader_.Uniform("u_frame"), 0);
  return true;
}

bool EdgeSmoothing::Begin(unsigned target, int widthPx, int heightPx) {
  if (failed_) return false;
  GLint samples = 0;
  // GL_SAMPLES describes the framebuffer bound at this moment, so target has to be bound before
  // Begin is called.
  glGetIntegerv(GL_SAMPLES, &samples);
  if (samples > 1) return false;
  if (!framebuffer_ || widthPx != width_ || heightPx != height_) {
    Release();
    color_ = GlTextureCache::Upload(widthPx, heightPx, nullptr, GlTextureCache::Filter::Linear,
                                    GlTextureCache::Wrap::Clamp);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, widthPx, heightPx);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      spdlog::warn("edge smoothing is off: a {}x{} frame texture is incomplete", widthPx, heightPx);
      Release();
      // One failure is final: later calls return false at once, whatever size they ask for.
      failed_ = true;
      // Release deleted the framebuffer that was bound, which drops the binding to 0, so target is
      // bound again.
      glBindFramebuffer(GL_FRAMEBUFFER, target);
      return false;
    }
    width_ = widthPx;
    height_ = heightPx;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  return true;
}

void EdgeSmoothing::Finish(unsigned target) {
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  shader_.Use();
  // The size of one pixel in texture coordinates: an 800x600 frame gives 0.00125 by about 0.00167.
  glUniform2f(shader_.Uniform("u_texel"), 1.0f / static_cast<float>(width_),
              1.0f / static_cast<float>(height_));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Only depth testing and culling come back on; stencil, blending and scissor stay off for
  // whatever draws next.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

}  // namespace eng::gl
