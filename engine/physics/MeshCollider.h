#pragma once

#include <memory>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace eng {

// A triangle mesh, for static and kinematic use; under a dynamic body it collides
// as the convex hull of its vertices. The mesh may be replaced at any time (the
// hole's cut-out ground is generated at run time).
class MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;

  const char* TypeName() const override { return "MeshCollider"; }
  void Visit(FieldVisitor& v) override;

  const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<const Mesh> mesh);
  void SetMesh(Mesh mesh) { SetMesh(std::make_shared<const Mesh>(std::move(mesh))); }

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool dynamic) const override;
  bool Rescale(btCollisionShape& shape, const Vec3& scale) const override;
  Bounds ComputeBounds(const Transform& t) const override;

 private:
  void BuildTriangleMesh();
  std::string gameObjectPath() const;

  std::shared_ptr<const Mesh> mesh_;
  // Built once per mesh and shared by every scaled instance of it.
  std::unique_ptr<btTriangleIndexVertexArray> triangles_;
  std::unique_ptr<btBvhTriangleMeshShape> bvh_;
};

}  // namespace eng
