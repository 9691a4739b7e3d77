#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"

namespace eng {

// What makes an object visible: a material and world render bounds. The material is
// named by its resource path and loaded with the template, or on first use when set later.
class Renderer : public Component {
 public:
  void Visit(FieldVisitor& v) override;
  std::optional<FieldProblem> CheckLoadedFields() const override;

  const std::string& materialPath() const { return materialPath_; }
  void SetMaterialPath(std::string resourcePath);

  // The material this renderer draws with: the shared asset, or this renderer's own
  // instance once material() has made one. Null when the asset is missing.
  std::shared_ptr<Material> sharedMaterial() const;
  // Draws with m from now on (the authored path stays what a save writes).
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copy, made from the shared material on first access (or a
  // blank one when there is none); changing it changes this renderer only.
  std::shared_ptr<Material> material();
  bool hasOwnMaterial() const { return ownInstance_; }

  // World-space box around what is drawn.
  virtual Bounds bounds() const = 0;

 private:
  std::string materialPath_;
  mutable std::shared_ptr<Material> material_;
  mutable std::optional<std::string> loadedFrom_;
  bool ownInstance_ = false;
};

}  // namespace eng
