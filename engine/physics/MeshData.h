#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

// A triangle mesh as plain arrays, shared by the mesh collider and the renderer.
// Triangles are wound clockwise when seen from their front side.
struct MeshData {
  std::vector<Vec3> positions;
  std::vector<uint32_t> indices;  // three per triangle

  size_t triangleCount() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }
};

}  // namespace eng
