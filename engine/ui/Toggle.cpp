/*
 * Flips a switch and keeps its graphic in step: a tap goes through SetIsOn, which stores the value
 * and updates the graphic before raising the signal.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"

namespace eng {

void Toggle::Visit(FieldVisitor& v) {
  v.Field("isOn", isOn_);
  Selectable::Visit(v);
  v.Field("graphic", graphic);
}

void Toggle::SetIsOn(bool on) {
  // Setting the same value again notifies nobody.
  if (isOn_ == on) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Raise();
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowGraphic();
}

void Toggle::Click() {
  if (interactable) SetIsOn(!isOn_);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

ENG_REGISTER_COMPONENT(Toggle)

}  // namespace eng
