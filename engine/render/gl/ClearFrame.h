#pragma once

#include "engine/core/Math.h"

namespace eng::gl {

// Fills the window's framebuffer with one colour. Needs only a current context, no
// shader, so a window can show its first picture before the renderers are ready.
void ClearFrame(int widthPx, int heightPx, const Color& colour);

}  // namespace eng::gl
