/*
 * Takes the six clip planes out of a view-projection matrix and tests boxes against them.
 */
#include "engine/render/gl/Frustum.h"

namespace eng::gl {

Frustum::Frustum(const Mat4& m) {
  const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool Frustum::Sees(const Vec3& center, const Vec3& extents) const {
  for (const Vec4& p : planes_) {
    const Vec3 n(p);
    // Tests the corner furthest inward, so only a box wholly outside one plane is rejected.
    if (glm::dot(n, center) + p.w + glm::dot(extents, glm::abs(n)) < 0) return false;
  }
  return true;
}

}  // namespace eng::gl
