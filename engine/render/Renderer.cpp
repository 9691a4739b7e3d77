/*
 * Keeps the material an object draws with in step with its authored path. loadedFrom_ remembers
 * which path the held material answers to, so sharedMaterial() loads when the two differ and
 * otherwise returns what it has. An instance made by material() stays until a path or a shared
 * material is set.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Field.h"
#include "engine/core/Resources.h"

namespace eng {

void Renderer::Visit(FieldVisitor& v) {
  v.Field("material", materialPath_);
}

// Loaded with the template, as the scene's other assets are: a missing or broken material
// refuses the template instead of leaving the object drawn blank.
std::optional<FieldProblem> Renderer::CheckLoadedFields() const {
  if (materialPath_.empty()) return std::nullopt;
  try {
    material_ = Resources::LoadOrThrow<Material>(materialPath_);
  } catch (const AssetError& e) {
    return FieldProblem{"material", std::string("a material that loads (") + e.what() + ")"};
  }
  loadedFrom_ = materialPath_;
  return std::nullopt;
}

void Renderer::SetMaterialPath(std::string resourcePath) {
  materialPath_ = std::move(resourcePath);
  loadedFrom_.reset();
  ownInstance_ = false;
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  if (loadedFrom_ != materialPath_ && !ownInstance_) {
    material_ = materialPath_.empty() ? nullptr : Resources::Load<Material>(materialPath_);
    // Recorded even when the load gave null, so a missing asset is not looked up again on every
    // call.
    loadedFrom_ = materialPath_;
  }
  return material_;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  material_ = std::move(m);
  loadedFrom_ = materialPath_;
  ownInstance_ = false;
}

std::shared_ptr<Material> Renderer::material() {
  if (!ownInstance_) {
    auto shared = sharedMaterial();
    material_ = shared ? Material::InstanceOf(*shared) : std::make_shared<Material>();
    ownInstance_ = true;
  }
  return material_;
}

}  // namespace eng
