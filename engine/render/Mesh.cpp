/*
 * Derives a mesh's box and normals from its positions and indices.
 */
#include "engine/render/Mesh.h"

namespace eng {

void Mesh::RecalculateBounds() {
  if (positions.empty()) {
    bounds_ = Bounds();
    return;
  }
  Vec3 lo = positions.front();
  Vec3 hi = positions.front();
  for (const Vec3& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // Left unnormalised, the cross product is twice the triangle's area long, so larger faces
    // weigh more in a shared vertex's sum.
    const Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    const float len = glm::length(n);
    // Vertices with a zero sum, such as those no triangle uses, get kUp instead of a division by
    // zero.
    n = len > 0 ? n / len : kUp;
  }
}

}  // namespace eng
