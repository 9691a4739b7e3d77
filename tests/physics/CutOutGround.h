#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace physics_test {

// A 10 x 10 ground outline with a 2 x 2 cut-out in its middle, the hole wound the
// other way round, as the hole's authoring shapes give them.
inline std::vector<std::vector<eng::Vec2>> SquareWithSquareHole() {
  return {{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}};
}

}  // namespace physics_test
