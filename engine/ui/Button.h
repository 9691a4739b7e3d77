#pragma once

#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"

namespace eng {

// A tappable overlay control; its action is whatever subscribes to onClick.
class Button : public Selectable {
 public:
  const char* TypeName() const override { return "Button"; }

  Signal onClick;
  // A player's tap: raises onClick when interactable.
  void Click();
};

}  // namespace eng
