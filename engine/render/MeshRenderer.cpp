/*
 * Turns a mesh name into a primitive on first use and caches the outcome in mesh_, with resolved_
 * telling whether a lookup is still due. bounds() goes through mesh(), so it can trigger the
 * lookup too.
 */
#include "engine/render/MeshRenderer.h"

#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/render/PrimitiveMesh.h"

namespace eng {

void MeshRenderer::Visit(FieldVisitor& v) {
  Renderer::Visit(v);
  const std::string before = meshName_;
  v.Field("mesh", meshName_);
  // An unchanged name keeps the current mesh, including one given by SetMesh.
  if (meshName_ != before) resolved_ = false;
}

void MeshRenderer::SetMeshName(std::string primitiveName) {
  meshName_ = std::move(primitiveName);
  resolved_ = false;
}

std::shared_ptr<const Mesh> MeshRenderer::mesh() const {
  if (!resolved_) {
    // Set before the lookup, so an unknown name is warned about once and not on each call.
    resolved_ = true;
    mesh_ = nullptr;
    if (meshName_.empty()) return mesh_;
    if (auto type = PrimitiveMesh::FromName(meshName_))
      mesh_ = PrimitiveMesh::Get(*type);
    else
      spdlog::warn(
          "{}: MeshRenderer: unknown mesh \"{}\" (expected Cube, Cylinder, Sphere, "
          "Capsule, Cone or Plane)",
          gameObject().Path(), meshName_);
  }
  return mesh_;
}

void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> mesh) {
  mesh_ = std::move(mesh);
  resolved_ = true;
}

Bounds MeshRenderer::bounds() const {
  auto m = mesh();
  if (!m) return Bounds(transform().position(), Vec3(0));
  return m->bounds().Transformed(transform().LocalToWorldMatrix());
}

ENG_REGISTER_COMPONENT(MeshRenderer)

}  // namespace eng
