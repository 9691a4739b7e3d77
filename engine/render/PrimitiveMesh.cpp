/*
 * Builds the built-in shapes as triangle meshes and hands out shared instances of them. Each shape
 * function fills a Builder with vertices first and triangles after, since Triangle reads positions
 * and normals already added to settle the winding. Round shapes are a profile swept around Y by
 * Lathe, with Disc closing flat ends; the cube and the plane are laid out directly. Generate picks
 * the shape function, then names the mesh and computes its bounds, while Get and GetLowDetail each
 * keep finished meshes in a cache of their own.
 */
#include "engine/render/PrimitiveMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "engine/core/FloatFunctions.h"

namespace eng {

namespace {

constexpr int kSegments = 24;
constexpr int kLowDetailSegments = 12;
constexpr float kPi = 3.14159265358979f;

struct Builder {
  Mesh mesh;
  int segments = kSegments;

  uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.uvs.push_back(uv);
    return static_cast<uint32_t>(mesh.positions.size() - 1);
  }

  // Winds the triangle so that it faces along its vertices' normals; drops slivers
  // (the pole and apex rows of a lathe collapse to a point).
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    // The cross product's length is twice the area, so the cut-off also catches corners that
    // nearly coincide. Callers may pass corners in either turning order: when the face points
    // against the summed normals, swapping b and c turns it round.
    const auto& p = mesh.positions;
    const Vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
    if (glm::length(face) < 1e-7f) return;
    const Vec3 n = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
    if (glm::dot(face, n) < 0) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
  }

  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  // A flat face spanned by two axes around its centre.
  void Face(const Vec3& centre, const Vec3& u, const Vec3& v, const Vec3& n) {
    const uint32_t a = Vertex(centre - u - v, n, {0, 0});
    const uint32_t b = Vertex(centre + u - v, n, {1, 0});
    const uint32_t c = Vertex(centre + u + v, n, {1, 1});
    const uint32_t d = Vertex(centre - u + v, n, {0, 1});
    Quad(a, b, c, d);
  }

  // A surface of revolution around Y. Each profile point is (radius, y) with its
  // normal in the (radial, y) plane and its v texture coordinate.
  struct ProfilePoint {
    float radius, y, normalRadial, normalY, v;
  };
  void Lathe(const std::vector<ProfilePoint>& profile) {
    const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
    for (const ProfilePoint& pt : profile) {
      // One column more than there are segments: the last repeats the first one's place but with u
      // = 1 instead of 0, so the texture does not run backwards across the seam.
      for (int j = 0; j <= segments; ++j) {
        const float phi = 2 * kPi * j / segments;
        const float c = eng::Cos(phi), s = eng::Sin(phi);
        Vertex({pt.radius * c, pt.y, pt.radius * s},
               glm::normalize(Vec3(pt.normalRadial * c, pt.normalY, pt.normalRadial * s)),
               {static_cast<float>(j) / segments, pt.v});
      }
    }
    const uint32_t row = static_cast<uint32_t>(segments) + 1;
    for (uint32_t k = 0; k + 1 < profile.size(); ++k)
      for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
        // Rows lie `row` vertices apart. With 24 segments row is 25, so k = 1, j = 0 gives a quad
        // over first + 25, 26, 51 and 50.
        const uint32_t a = first + k * row + j;
        Quad(a, a + 1, a + row + 1, a + row);
      }
  }

  void Disc(float y, float radius, float normalY) {
    const Vec3 n(0, normalY, 0);
    // A disc gets rim vertices of its own with the flat normal; sharing the side's would shade the
    // edge as if it were rounded.
    const uint32_t centre = Vertex({0, y, 0}, n, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
    for (int j = 0; j <= segments; ++j) {
      const float phi = 2 * kPi * j / segments;
      const float c = eng::Cos(phi), s = eng::Sin(phi);
      Vertex({radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j)
      Triangle(centre, first + j, first + j + 1);
  }

  // A quarter circle from the pole (t = 0) to the equator (t = 1), shifted in y.
  void Hemisphere(std::vector<ProfilePoint>& out, float radius, float yShift, float sign,
                  float vFrom, float vTo, bool poleFirst) const {
    // Needs at least 4 segments, or rings is 0 and the divisions by it break down. 24 segments
    // give 6 rings, hence 7 profile points.
    const int rings = segments / 4;
    for (int i = 0; i <= rings; ++i) {
      // k sets the place on the arc, while v follows the output order i, so vFrom belongs to the
      // first point added whichever end that is.
      const int k = poleFirst ? i : rings - i;
      const float theta = 0.5f * kPi * k / rings;
      const float r = eng::Sin(theta), y = eng::Cos(theta) * sign;
      const float t = static_cast<float>(i) / rings;
      out.push_back({radius * r, yShift + radius * y, r, y, vFrom + (vTo - vFrom) * t});
    }
  }
};

Mesh Cube(int segments) {
  Builder b;
  b.segments = segments;
  const float h = 0.5f;
  const std::array<Vec3, 3> axes{kRight, kUp, kForward};
  for (int axis = 0; axis < 3; ++axis) {
    // The next two axes in cyclic order span the face. Both signs use the same u and v, and
    // Triangle turns the winding for the opposite side.
    const Vec3 u = axes[(axis + 1) % 3] * h;
    const Vec3 v = axes[(axis + 2) % 3] * h;
    for (float sign : {1.0f, -1.0f}) {
      const Vec3 n = axes[axis] * sign;
      b.Face(n * h, u, v, n);
    }
  }
  return b.mesh;
}

Mesh Sphere(int segments) {
  Builder b;
  b.segments = segments;
  std::vector<Builder::ProfilePoint> profile;
  // Half as many rings from pole to pole as segments around keeps the angular steps equal: 24
  // segments and 12 rings are both 15 degrees.
  const int rings = segments / 2;
  for (int i = 0; i <= rings; ++i) {
    const float theta = kPi * i / rings;
    const float r = eng::Sin(theta), y = eng::Cos(theta);
    profile.push_back({0.5f * r, 0.5f * y, r, y, 1.0f - static_cast<float>(i) / rings});
  }
  b.Lathe(profile);
  return b.mesh;
}

Mesh Cylinder(int segments) {
  Builder b;
  b.segments = segments;
  b.Lathe({{0.5f, 1.0f, 1, 0, 1}, {0.5f, -1.0f, 1, 0, 0}});
  b.Disc(1.0f, 0.5f, 1);
  b.Disc(-1.0f, 0.5f, -1);
  return b.mesh;
}

Mesh Capsule(int segments) {
  Builder b;
  b.segments = segments;
  std::vector<Builder::ProfilePoint> profile;
  // The top half ends at its equator (y = 0.5) and the bottom half starts at its own (y = -0.5),
  // so Lathe joins the two rows into the straight wall, with v from 0.75 to 0.25.
  b.Hemisphere(profile, 0.5f, 0.5f, 1, 1.0f, 0.75f, true);
  b.Hemisphere(profile, 0.5f, -0.5f, -1, 0.25f, 0.0f, false);
  b.Lathe(profile);
  return b.mesh;
}

Mesh Cone(int segments) {
  Builder b;
  b.segments = segments;
  // Side normals lean up by the slope of radius 0.5 over height 1.
  const float nr = 1.0f, ny = 0.5f;
  // The apex is a full row of vertices at radius 0, so each side facet has its own normal there;
  // of each quad only one triangle survives.
  b.Lathe({{0.0f, 0.5f, nr, ny, 1}, {0.5f, -0.5f, nr, ny, 0}});
  b.Disc(-0.5f, 0.5f, -1);
  return b.mesh;
}

Mesh Plane(int segments) {
  Builder b;
  b.segments = segments;
  constexpr int cells = 10;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      const float u = static_cast<float>(x) / cells, v = static_cast<float>(z) / cells;
      b.Vertex({10.0f * u - 5.0f, 0, 10.0f * v - 5.0f}, kUp, {u, v});
    }
  const uint32_t row = cells + 1;
  for (uint32_t z = 0; z < cells; ++z)
    for (uint32_t x = 0; x < cells; ++x) {
      const uint32_t a = z * row + x;
      b.Quad(a, a + 1, a + row + 1, a + row);
    }
  return b.mesh;
}

}  // namespace

Mesh PrimitiveMesh::Generate(PrimitiveType type) {
  return Generate(type, kSegments);
}

Mesh PrimitiveMesh::Generate(PrimitiveType type, int segments) {
  // Rounds down to a multiple of 4, as Hemisphere takes a quarter of it: 10 becomes 8, and 3
  // becomes 0 and is raised to 4. Cube and Plane ignore the number.
  segments = std::max(4, segments / 4 * 4);
  Mesh m;
  switch (type) {
    case PrimitiveType::Cube:
      m = Cube(segments);
      break;
    case PrimitiveType::Cylinder:
      m = Cylinder(segments);
      break;
    case PrimitiveType::Sphere:
      m = Sphere(segments);
      break;
    case PrimitiveType::Capsule:
      m = Capsule(segments);
      break;
    case PrimitiveType::Cone:
      m = Cone(segments);
      break;
    case PrimitiveType::Plane:
      m = Plane(segments);
      break;
  }
  m.name = Name(type);
  m.RecalculateBounds();
  return m;
}

std::shared_ptr<const Mesh> PrimitiveMesh::Get(PrimitiveType type) {
  static std::mutex mutex;
  // Indexed by the enum's value, so a new PrimitiveType needs a larger array here and in
  // GetLowDetail, and an entry in FromName's list. Generating under the lock keeps two threads
  // from building the same shape twice.
  static std::array<std::shared_ptr<const Mesh>, 6> cache;
  std::lock_guard lock(mutex);
  auto& slot = cache[static_cast<size_t>(type)];
  if (!slot) slot = std::make_shared<const Mesh>(Generate(type));
  return slot;
}

std::shared_ptr<const Mesh> PrimitiveMesh::GetLowDetail(PrimitiveType type) {
  static std::mutex mutex;
  static std::array<std::shared_ptr<const Mesh>, 6> cache;
  std::lock_guard lock(mutex);
  auto& slot = cache[static_cast<size_t>(type)];
  if (!slot) slot = std::make_shared<const Mesh>(Generate(type, kLowDetailSegments));
  return slot;
}

std::optional<PrimitiveType> PrimitiveMesh::FromName(std::string_view name) {
  for (PrimitiveType t : {PrimitiveType::Cube, PrimitiveType::Cylinder, PrimitiveType::Sphere,
                          PrimitiveType::Capsule, PrimitiveType::Cone, PrimitiveType::Plane})
    if (name == Name(t)) return t;
  return std::nullopt;
}

const char* PrimitiveMesh::Name(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Cube:
      return "Cube";
    case PrimitiveType::Cylinder:
      return "Cylinder";
    case PrimitiveType::Sphere:
      return "Sphere";
    case PrimitiveType::Capsule:
      return "Capsule";
    case PrimitiveType::Cone:
      return "Cone";
    case PrimitiveType::Plane:
      return "Plane";
  }
  return "";
}

}  // namespace eng
