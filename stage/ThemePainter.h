#pragma once

#include <memory>

#include "game/Definition.h"

namespace eng {
class GameObject;
class Material;
}  // namespace eng

// Gives a stage the look of its colour theme: recolours the ground edge, the
// obstacle families, the sky and the environment and swaps the road, object and
// building textures. The colours go into the shared theme materials, so the last
// theme applied shows on every object using them; every theme writes the same
// properties, so the last one applied wins completely.
class ThemePainter {
 public:
  explicit ThemePainter(eng::GameObject& stage) : stage_(stage) {}

  // A theme other than T1, T2 or T3 is reported and changes nothing.
  void Paint(StageTheme theme) const;

 private:
  // The material of one of the stage's own parts, or null (reported) when the
  // part, its renderer or its material is missing.
  std::shared_ptr<eng::Material> PartMaterial(const char* path) const;
  // The shared obstacle family at `path` when an active obstacle of the stage
  // draws with it first, else null.
  std::shared_ptr<eng::Material> UsedFamily(const char* path) const;

  eng::GameObject& stage_;
};
