/*
 * Collides with a triangle mesh. SetMesh filters the mesh and builds one unscaled triangle tree
 * (bvh_); BuildShape wraps that tree with a scale, or makes a convex hull of the vertices for a
 * dynamic body. The tree reads the mesh arrays in place and the scaled shape refers to the tree,
 * so mesh_, triangles_ and bvh_ must outlive such shapes.
 */
#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/ShapeMath.h"

namespace eng {

// Padding in Vec3 or a double-precision btScalar would make the pointer casts below read wrong
// coordinates.
static_assert(sizeof(Vec3) == 3 * sizeof(btScalar), "mesh positions are handed to Bullet as is");

namespace {
// Keeps only whole triangles whose corners exist, so a broken mesh cannot make
// Bullet read outside the vertex array.
std::shared_ptr<const Mesh> Sanitised(const std::shared_ptr<const Mesh>& mesh,
                                      const std::string& where) {
  const size_t count = mesh->positions.size();
  // Counts the indices left over after the last whole triangle plus those out of range: 7 indices,
  // one of them too large, give 2. With none, the caller's mesh is shared rather than copied.
  size_t bad = mesh->indices.size() % 3;
  for (uint32_t i : mesh->indices)
    if (i >= count) ++bad;
  if (bad == 0) return mesh;
  // The mesh is const and may have other users, so a copy is changed. Its vertices all stay, which
  // keeps the remaining indices valid.
  auto clean = std::make_shared<Mesh>(*mesh);
  clean->indices.clear();
  for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
    const uint32_t* tri = &mesh->indices[t];
    if (tri[0] < count && tri[1] < count && tri[2] < count)
      clean->indices.insert(clean->indices.end(), tri, tri + 3);
  }
  spdlog::warn("MeshCollider on \"{}\": mesh has {} bad indices; {} of {} triangles kept", where,
               bad, clean->triangleCount(), mesh->indices.size() / 3);
  return clean;
}
}  // namespace

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::Visit(FieldVisitor& v) {
  VisitTrigger(v);
}

void MeshCollider::SetMesh(std::shared_ptr<const Mesh> mesh) {
  // The shape in the world still points into the old arrays until it is rebuilt.
  auto oldMesh = std::move(mesh_);
  // Moving also leaves the members null, which BuildTriangleMesh relies on when it returns early:
  // bvh_ then stays null and BuildShape gives an empty shape. The locals die in reverse order, the
  // tree before the arrays it reads.
  auto oldTriangles = std::move(triangles_);
  auto oldBvh = std::move(bvh_);
  mesh_ = mesh ? Sanitised(mesh, gameObjectPath()) : nullptr;
  BuildTriangleMesh();
  ShapeChanged();
}

std::string MeshCollider::gameObjectPath() const {
  return awoken() ? gameObject().Path() : "";
}

void MeshCollider::BuildTriangleMesh() {
  if (!mesh_ || mesh_->indices.empty()) return;
  // Bullet's constructor takes non-const pointers and keeps them without copying, so the arrays
  // must not change or move while the tree exists.
  auto* indices = reinterpret_cast<int*>(const_cast<uint32_t*>(mesh_->indices.data()));
  auto* positions = reinterpret_cast<btScalar*>(const_cast<Vec3*>(mesh_->positions.data()));
  triangles_ = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(mesh_->triangleCount()), indices, static_cast<int>(3 * sizeof(int)),
      static_cast<int>(mesh_->positions.size()), positions, static_cast<int>(sizeof(Vec3)));
  bvh_ = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vec3& scale, bool dynamic) const {
  if (!bvh_) return std::make_unique<btEmptyShape>();
  // Bullet's triangle mesh shapes are meant for objects that do not move, so a dynamic body gets
  // the hull, which fills in any hollows of the mesh.
  if (dynamic) {
    auto hull = std::make_unique<btConvexHullShape>(
        reinterpret_cast<const btScalar*>(mesh_->positions.data()),
        static_cast<int>(mesh_->positions.size()), static_cast<int>(sizeof(Vec3)));
    hull->setLocalScaling(ToBt(scale));
    return hull;
  }
  return std::make_unique<btScaledBvhTriangleMeshShape>(bvh_.get(), ToBt(scale));
}

bool MeshCollider::Rescale(btCollisionShape& shape, const Vec3& scale) const {
  // These are the kinds BuildShape makes. A new scale goes straight into the shape, so neither
  // tree nor hull is built again; an empty shape has nothing to scale.
  switch (shape.getShapeType()) {
    case SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE:
    case CONVEX_HULL_SHAPE_PROXYTYPE:
      shape.setLocalScaling(ToBt(scale));
      return true;
    case EMPTY_SHAPE_PROXYTYPE:
      return true;
    default:
      return false;
  }
}

Bounds MeshCollider::ComputeBounds(const Transform& t) const {
  if (!mesh_ || mesh_->positions.empty()) return CentreAndExtents(t.position(), Vec3(0));
  const Mat4 m = t.LocalToWorldMatrix();
  // Starting inside out lets the first vertex set both corners. Every vertex counts, even one that
  // no triangle uses.
  Vec3 lo(std::numeric_limits<float>::max());
  Vec3 hi(std::numeric_limits<float>::lowest());
  for (const Vec3& p : mesh_->positions) {
    const Vec3 w = Vec3(m * Vec4(p, 1.0f));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return Bounds::FromMinMax(lo, hi);
}

ENG_REGISTER_COMPONENT(MeshCollider)

}  // namespace eng
