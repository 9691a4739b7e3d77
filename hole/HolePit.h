#pragma once

#include <memory>

#include "engine/core/Object.h"

namespace eng {
class GameObject;
class Mesh;
class MeshRenderer;
}  // namespace eng

// The pit under the hole's opening: walls and a floor seen from inside, as wide as
// the opening and a few times as deep, so what falls in is seen falling. It is drawn
// only through the opening, which the hole's model stamps as a cut-out, and its walls
// darken downwards over a share of the opening's width, so a small opening seen from
// a low camera, which shows only the top of its far wall, still reads dark.
class HolePit {
 public:
  // The depth below the opening at which the walls are fully dark, at the most.
  static constexpr float kMaxFade = 2.2f;

  // The walls and floor of the model's round shape, one unit across and one deep
  // below its top at 0, facing inward.
  static std::shared_ptr<const eng::Mesh> Mesh();

  // Makes the pit as a child of parent, drawn with a copy of the model's material.
  void Create(eng::GameObject& parent, eng::MeshRenderer& model);
  // Places and sizes the pit under the model as it stands now, in its colours.
  void Follow();

 private:
  eng::Ref<eng::MeshRenderer> model_;
  eng::Ref<eng::MeshRenderer> pit_;
};
