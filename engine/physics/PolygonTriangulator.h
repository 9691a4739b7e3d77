#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace eng {

// Ear clipping for polygons with holes. Paths may be given in either winding and
// may hold repeated or collinear points. A path inside an odd number of others is a
// hole of the smallest path around it; holes are joined to their outline by a
// bridge so one ear-clipping pass covers the ring, leaving the hole open.
class PolygonTriangulator {
 public:
  struct Result {
    std::vector<Vec2> vertices;
    std::vector<uint32_t> indices;  // counter-clockwise triangles
  };

  static Result Triangulate(const std::vector<std::vector<Vec2>>& paths);
  // The triangulation laid flat: (x, y) -> (x, 0, y), facing up, with the 2D
  // points as texture coordinates.
  static Mesh BuildFlatMesh(const std::vector<std::vector<Vec2>>& paths);
};

}  // namespace eng
