#pragma once

#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace eng {

// An on/off switch of the overlay. Setting isOn through SetIsOn raises
// onValueChanged like a player's tap; SetIsOnWithoutNotify does not.
class Toggle : public Component {
 public:
  const char* TypeName() const override { return "Toggle"; }
  void Visit(FieldVisitor& v) override;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  // A player's tap: flips the value and notifies.
  void Click() { SetIsOn(!isOn_); }
  // Listeners read the new value through isOn().
  Signal onValueChanged;

 private:
  bool isOn_ = true;
};

}  // namespace eng
