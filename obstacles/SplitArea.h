#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace eng {
class Collider;
class Renderer;
}  // namespace eng

// A divider on the course's centre line. While the hole passes it, the hole is
// kept on the side it came in on; the boundary widens from keeping the hole's
// centre off the divider to keeping the whole hole off it as the hole arrives.
class SplitArea : public eng::Component {
 public:
  const char* TypeName() const override { return "SplitArea"; }
  void Visit(eng::FieldVisitor& v) override;
  void Start() override;

  // Sets the game manager's split every frame while the hole is near, and
  // resets it once the hole has passed; then it ends for good.
  eng::Sequence AreaCheck();

  eng::Ref<eng::Renderer> rend;
  eng::Ref<eng::Collider> col;
  float minZ = 0;
  float maxZ = 0;
};
