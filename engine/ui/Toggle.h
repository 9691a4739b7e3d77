#pragma once

#include "engine/core/Signal.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace eng {

// An on/off switch of the overlay. Setting isOn through SetIsOn raises
// onValueChanged like a player's tap; SetIsOnWithoutNotify does not. Its optional
// graphic (the check mark) is shown only while the switch is on.
class Toggle : public Selectable {
 public:
  const char* TypeName() const override { return "Toggle"; }
  void Visit(FieldVisitor& v) override;

  Ref<Graphic> graphic;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  // A player's tap: flips the value and notifies, when interactable.
  void Click();
  // Listeners read the new value through isOn().
  Signal onValueChanged;

  void Awake() override { ShowGraphic(); }

 private:
  void ShowGraphic();

  bool isOn_ = true;
};

}  // namespace eng
