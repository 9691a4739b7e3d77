#pragma once

#include "engine/core/Component.h"

namespace eng {

// An overlay control the player can tap. A control that is not interactable
// ignores taps.
class Selectable : public Component {
 public:
  void Visit(FieldVisitor& v) override;

  bool interactable = true;
};

}  // namespace eng
