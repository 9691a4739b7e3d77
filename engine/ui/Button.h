#pragma once

#include <vector>

#include "engine/core/Signal.h"
#include "engine/ui/ButtonCall.h"
#include "engine/ui/Selectable.h"

namespace eng {

// A tappable overlay control. A tap runs the calls the scene binds to it (its
// "onClick" list, in order), then raises onClick for code that subscribes.
class Button : public Selectable {
 public:
  const char* TypeName() const override { return "Button"; }
  void Visit(FieldVisitor& v) override;
  // A call that can never run is a scene error: it is logged with the button's path
  // when the scene loads, not left for the player's first tap to find.
  void Awake() override;

  std::vector<ButtonCall> onClickCalls;
  Signal onClick;
  // A player's tap: runs the calls and raises onClick when interactable.
  void Click();
};

}  // namespace eng
