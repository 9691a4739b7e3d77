#pragma once

// Small helpers shared by the collider shapes; used only inside engine/physics.

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/physics/Bounds.h"

namespace eng {

inline float MaxComponent(const Vec3& v) {
  return std::max({v.x, v.y, v.z});
}

inline Vec3 AbsScale(const Transform& t) {
  return glm::abs(t.lossyScale());
}

// The world box around a local box given by its centre and half size.
inline Bounds TransformedBox(const Transform& t, const Vec3& center, const Vec3& half) {
  const Mat4 m = t.LocalToWorldMatrix();
  const Vec3 c = Vec3(m * Vec4(center, 1.0f));
  Vec3 e{0, 0, 0};
  // glm is column-major: m[column][row].
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) e[row] += std::abs(m[col][row]) * half[col];
  return {c, e};
}

}  // namespace eng
