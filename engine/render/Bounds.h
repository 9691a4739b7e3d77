#pragma once

#include "engine/core/Math.h"

namespace eng {

// An axis-aligned box: a centre and half-sizes (extents).
struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};

  Bounds() = default;
  Bounds(const Vec3& centre, const Vec3& size) : center(centre), extents(size * 0.5f) {}
  static Bounds FromMinMax(const Vec3& min, const Vec3& max);

  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }

  void Encapsulate(const Vec3& point);
  bool Contains(const Vec3& point) const;
  // The box around this one after it is carried through m (rotation grows it).
  Bounds Transformed(const Mat4& m) const;
};

}  // namespace eng
