#pragma once

#include <memory>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace eng {

// Draws a mesh with a material. The mesh is a built-in primitive named in the
// template ("Cube", "Plane", ...) or one generated at run time (SetMesh).
class MeshRenderer : public Renderer {
 public:
  const char* TypeName() const override { return "MeshRenderer"; }
  void Visit(FieldVisitor& v) override;

  const std::string& meshName() const { return meshName_; }
  void SetMeshName(std::string primitiveName);
  // Null when no mesh is set or the primitive name is unknown.
  std::shared_ptr<const Mesh> mesh() const;
  void SetMesh(std::shared_ptr<const Mesh> mesh);

  // The mesh's box carried into the world; a point at the object when there is no mesh.
  Bounds bounds() const override;

 private:
  std::string meshName_;
  mutable std::shared_ptr<const Mesh> mesh_;
  mutable bool resolved_ = false;
};

}  // namespace eng
