#include "engine/render/Bounds.h"

namespace eng {

Bounds Bounds::FromMinMax(const Vec3& min, const Vec3& max) {
  Bounds b;
  b.center = (min + max) * 0.5f;
  b.extents = (max - min) * 0.5f;
  return b;
}

void Bounds::Encapsulate(const Vec3& point) {
  *this = FromMinMax(glm::min(min(), point), glm::max(max(), point));
}

bool Bounds::Contains(const Vec3& point) const {
  const Vec3 lo = min();
  const Vec3 hi = max();
  return point.x >= lo.x && point.y >= lo.y && point.z >= lo.z && point.x <= hi.x &&
         point.y <= hi.y && point.z <= hi.z;
}

Bounds Bounds::Transformed(const Mat4& m) const {
  // Each world axis of the new box spans the absolute projections of the old extents.
  const Vec3 c = Vec3(m * Vec4(center, 1.0f));
  const glm::mat3 linear(m);
  Vec3 e(0);
  for (int axis = 0; axis < 3; ++axis) e += glm::abs(linear[axis]) * extents[axis];
  Bounds out;
  out.center = c;
  out.extents = e;
  return out;
}

}  // namespace eng
