/*
 * Tells which kind of GL context is current and logs the errors it has gathered. The web build
 * answers the kind and version with constants; other builds ask libepoxy, so a context has to be
 * current before the call.
 */
#include "engine/render/gl/Gl.h"

#include <spdlog/spdlog.h>

namespace eng::gl {

#if !defined(NDEBUG)
namespace {

const char* ErrorName(GLenum e) {
  switch (e) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    default:
      return "an unknown GL error";
  }
}

}  // namespace
#endif

bool IsEs() {
#if defined(__EMSCRIPTEN__)
  return true;
#else
  return !epoxy_is_desktop_gl();
#endif
}

int ContextVersion() {
#if defined(__EMSCRIPTEN__)
  return 30;
#else
  return epoxy_gl_version();
#endif
}

bool ContextSuffices() {
  // ES 3.0 gives 30 against 30 and passes; desktop GL 3.2 gives 32 against 33 and does not.
  return ContextVersion() >= (IsEs() ? 30 : 33);
}

void CheckErrors([[maybe_unused]] std::string_view where) {
#if !defined(NDEBUG)
  // A lost context reports the same error for ever; a bounded loop still ends.
  for (int i = 0; i < 16; ++i) {
    // Each call returns one recorded error and clears it, hence the loop.
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) return;
    spdlog::error("GL: {} (0x{:04x}) in {}", ErrorName(e), static_cast<unsigned>(e), where);
  }
#endif
}

}  // namespace eng::gl
