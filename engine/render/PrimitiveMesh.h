#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/render/Mesh.h"

namespace eng {

enum class PrimitiveType { Cube, Cylinder, Sphere, Capsule, Cone, Plane };

// The built-in shapes, each generated once and shared by every renderer that uses it.
// Sizes, centred on the origin: Cube 1 x 1 x 1; Sphere diameter 1; Cylinder and
// Capsule diameter 1 and height 2 along Y; Cone base diameter 1 at y = -0.5, apex at
// y = 0.5; Plane 10 x 10 in XZ facing +Y.
class PrimitiveMesh {
 public:
  static std::shared_ptr<const Mesh> Get(PrimitiveType type);
  // "Cube", "Cylinder", "Sphere", "Capsule", "Cone", "Plane".
  static std::optional<PrimitiveType> FromName(std::string_view name);
  static const char* Name(PrimitiveType type);

  // The same shape with fewer facets, for where it covers few pixels.
  static std::shared_ptr<const Mesh> GetLowDetail(PrimitiveType type);

  static Mesh Generate(PrimitiveType type);
  // Round shapes with this many segments around Y (a multiple of 4, at least 4).
  static Mesh Generate(PrimitiveType type, int segments);
};

}  // namespace eng
