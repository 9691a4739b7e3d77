/*
 * An axis-aligned box kept as centre and half size, so that both tests compare centre distances
 * with extents on each axis. Boxes that only touch count as intersecting.
 */
#pragma once

#include "engine/core/Math.h"

namespace eng {

// An axis-aligned box in world space.
struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};  // half the size

  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }

  static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) {
    // Corners 2 and 6 give centre 4 and extent 2; swapped, they give extent -2, which contains
    // nothing.
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  }
  bool Contains(const Vec3& p) const {
    const Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  bool Intersects(const Bounds& o) const {
    const Vec3 d = glm::abs(o.center - center);
    const Vec3 reach = extents + o.extents;
    return d.x <= reach.x && d.y <= reach.y && d.z <= reach.z;
  }
};

}  // namespace eng
