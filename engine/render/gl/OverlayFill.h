#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Image.h"

namespace eng::gl {

// The part of an image its fill amount shows, as a polygon in the unit square
// ((0, 0) bottom-left, (1, 1) top-right) that its first point sees whole: a
// rectangle for the horizontal and vertical fills, the centre and the swept edge for
// the radial one. Empty when nothing shows.
std::vector<Vec2> FillPolygon(Image::FillMethod method, int origin, bool clockwise, float amount);

}  // namespace eng::gl
