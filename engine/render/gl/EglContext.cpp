/*
 * Builds a GL context that has no window or surface, and a framebuffer for it to draw into. Create
 * runs in a fixed order: display, API, configuration, context, making it current, version check,
 * framebuffer. Each step needs the one before. A step that fails fills in the error and returns
 * null, and the destructor then undoes whatever the handles record as made.
 */
#include "engine/render/gl/EglContext.h"

#include <epoxy/egl.h>

#include "engine/render/gl/Gl.h"

#if defined(__SANITIZE_ADDRESS__)
// Mesa's software driver keeps a few allocations for the life of the process; the
// leak checker is told so it reports only ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa\nleak:libglapi\n";
}
#endif

namespace eng::gl {

// Each field keeps its empty value until Create fills it, which is how the destructor knows how
// far a failed Create got.
struct EglContext::Handles {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  GLuint framebuffer = 0;
  GLuint color = 0;
  GLuint depth = 0;
};

namespace {

// eglGetError returns the calling thread's last error and resets it, so this has to run right
// after the failing call, before any other EGL call. A failed allocation, for instance, reads "...
// failed (EGL error 0x3003)".
std::string EglErrorText(const char* what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
  return std::string(what) + " failed (EGL error " + code + ")";
}

// The surfaceless platform needs no display server; the default display is the
// fallback for EGL builds that lack it.
EGLDisplay OpenDisplay() {
  // Asked without a display, because the answer decides how the display itself is opened.
  if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay d =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY) return d;
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

std::unique_ptr<EglContext> EglContext::Create(int widthPx, int heightPx, std::string& error,
                                               Api api) {
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<EglContext> c(new EglContext());
  c->h_ = std::make_unique<Handles>();
  c->width_ = widthPx;
  c->height_ = heightPx;
  Handles& h = *c->h_;
  h.display = OpenDisplay();
  EGLint major = 0, minor = 0;
  if (h.display == EGL_NO_DISPLAY || !eglInitialize(h.display, &major, &minor)) {
    error = EglErrorText("opening an EGL display");
    // Without an initialised display there is nothing to tear down, and this value makes the
    // destructor return at once.
    h.display = EGL_NO_DISPLAY;
    return nullptr;
  }
  const bool es = api == Api::Es;
  // The API bound here decides which kind of context eglCreateContext makes on this thread, so it
  // has to be chosen first.
  if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
    error =
        EglErrorText(es ? "choosing OpenGL ES through EGL" : "choosing desktop OpenGL through EGL");
    return nullptr;
  }
  // The default asks for window surfaces, which the surfaceless platform has none of.
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                  es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // The call can succeed and still match nothing, so the count is checked as well as the result.
  if (!eglChooseConfig(h.display, configAttribs, &config, 1, &count) || count == 0) {
    error = EglErrorText("finding an EGL configuration for OpenGL");
    return nullptr;
  }
  const EGLint desktopAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                   3,
                                   EGL_CONTEXT_MINOR_VERSION,
                                   3,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                   EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                   EGL_NONE};
  const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  h.context = eglCreateContext(h.display, config, EGL_NO_CONTEXT, es ? esAttribs : desktopAttribs);
  if (h.context == EGL_NO_CONTEXT) {
    error = EglErrorText(es ? "creating an OpenGL ES 3.0 context"
                            : "creating an OpenGL 3.3 core context");
    return nullptr;
  }
  // With no surface the context has no default framebuffer to draw into; the one made below takes
  // its place.
  if (!eglMakeCurrent(h.display, EGL_NO_SURFACE, EGL_NO_SURFACE, h.context)) {
    error = EglErrorText("making the offscreen context current");
    return nullptr;
  }
  // The version can be read only from a current context, so this check cannot move above
  // eglMakeCurrent.
  if (!ContextSuffices()) {
    error = "the offscreen context is below OpenGL 3.3 or OpenGL ES 3.0";
    return nullptr;
  }
  glGenFramebuffers(1, &h.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, h.framebuffer);
  glGenRenderbuffers(1, &h.color);
  glBindRenderbuffer(GL_RENDERBUFFER, h.color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, widthPx, heightPx);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, h.color);
  glGenRenderbuffers(1, &h.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, h.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, widthPx, heightPx);
  // One packed renderbuffer serves as both depth and stencil, 24 bits and 8 bits a pixel.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, h.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the offscreen framebuffer of " + std::to_string(widthPx) + "x" +
            std::to_string(heightPx) + " is incomplete";
    return nullptr;
  }
  return c;
}

// The GL deletes act on whichever context is current, so this one should still be current on the
// calling thread when the object is destroyed. Deleting has to come before the context is let go,
// and letting go before eglDestroyContext, which puts off destroying a context for as long as it
// is current.
EglContext::~EglContext() {
  if (!h_ || h_->display == EGL_NO_DISPLAY) return;
  if (h_->context != EGL_NO_CONTEXT) {
    if (h_->framebuffer) {
      glDeleteFramebuffers(1, &h_->framebuffer);
      glDeleteRenderbuffers(1, &h_->color);
      glDeleteRenderbuffers(1, &h_->depth);
    }
    eglMakeCurrent(h_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(h_->display, h_->context);
  }
  // The display stays initialised: it is the process's one connection to the
  // driver, and the next context (a test's, a second run's) reuses it.
}

void EglContext::Bind() const {
  // GL_FRAMEBUFFER sets the draw and read bindings together, so a glReadPixels after this reads
  // the offscreen frame.
  glBindFramebuffer(GL_FRAMEBUFFER, h_->framebuffer);
}

void EglContext::Finish() const {
  glFinish();
}

}  // namespace eng::gl
