#pragma once

// Small helpers shared by the collider shapes; used only inside engine/physics.

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/Bounds.h"

namespace eng {

inline float MaxComponent(const Vec3& v) {
  return std::max({v.x, v.y, v.z});
}

inline Vec3 AbsScale(const Transform& t) {
  return glm::abs(t.lossyScale());
}

inline Bounds CentreAndExtents(const Vec3& center, const Vec3& extents) {
  Bounds b;
  b.center = center;
  b.extents = extents;
  return b;
}

// The world box around a local box given by its centre and half size.
inline Bounds TransformedBox(const Transform& t, const Vec3& center, const Vec3& half) {
  return CentreAndExtents(center, half).Transformed(t.LocalToWorldMatrix());
}

}  // namespace eng
