#pragma once

#include <array>

#include "engine/core/Math.h"

namespace eng::gl {

// The six planes of a view-projection's clip volume, for throwing away what a view
// cannot see before any work is spent on it.
class Frustum {
 public:
  Frustum() = default;
  explicit Frustum(const Mat4& viewProj);

  // Whether any part of the world box around `center` reaches into the volume; a
  // box behind the eye never does.
  bool Sees(const Vec3& center, const Vec3& extents) const;

 private:
  std::array<Vec4, 6> planes_{};
};

}  // namespace eng::gl
