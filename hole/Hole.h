#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

// The player's hole. Forward motion and steering move its move parent, under
// which captured obstacles ride along.
class Hole : public eng::Component {
 public:
  const char* TypeName() const override { return "Hole"; }
  void Visit(eng::FieldVisitor& v) override;

  // Moves the move parent by translation, in its own axes (Self) or world axes.
  void Move(const eng::Vec3& translation, eng::Space relative);

  eng::Ref<eng::GameObject> moveParent;
};
