#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace eng {

// Triangle geometry in the object's own space. Triangles are wound clockwise seen
// from their front (the left-handed convention): cross(b - a, c - a) points along
// the surface normal.
class Mesh {
 public:
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;

  const Bounds& bounds() const { return bounds_; }
  // Call after changing positions.
  void RecalculateBounds();
  // Face-averaged normals, for generated meshes that come without any.
  void RecalculateNormals();
  size_t triangleCount() const { return indices.size() / 3; }

 private:
  Bounds bounds_;
};

}  // namespace eng
