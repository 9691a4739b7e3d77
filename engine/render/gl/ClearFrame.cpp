/*
 * Binds the window's own framebuffer, sets the viewport to its size and clears the colour buffer
 * alone.
 */
#include "engine/render/gl/ClearFrame.h"

#include "engine/render/gl/Gl.h"

namespace eng::gl {

void ClearFrame(int widthPx, int heightPx, const Color& colour) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, widthPx, heightPx);
  glClearColor(colour.r, colour.g, colour.b, colour.a);
  glClear(GL_COLOR_BUFFER_BIT);
  CheckErrors("ClearFrame");
}

}  // namespace eng::gl
