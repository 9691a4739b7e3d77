/*
 * Creates and owns a square depth texture and the framebuffer that draws into it. Init must
 * succeed before Begin, which aims drawing at the map and leaves it so; the caller binds its own
 * framebuffer and viewport afterwards.
 */
#include "engine/render/gl/ShadowPass.h"

#include "engine/render/gl/Gl.h"

namespace eng::gl {

ShadowPass::~ShadowPass() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (depth_) glDeleteTextures(1, &depth_);
}

bool ShadowPass::Init() {
  glGenTextures(1, &depth_);
  glBindTexture(GL_TEXTURE_2D, depth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, kSize, kSize, 0, GL_DEPTH_COMPONENT,
               GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling returns the result of comparing a reference depth with the stored one, so shaders
  // must read it through a shadow sampler. Linear filtering then blends neighbouring results.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  const GLenum none = GL_NONE;
  // The framebuffer has no colour attachment, so drawing and reading colour are switched off.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // A window draws into framebuffer 0, which nothing binds again each frame: the
  // frame must not stay aimed at the shadow map.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

void ShadowPass::Begin() {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, kSize, kSize);
  glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace eng::gl
