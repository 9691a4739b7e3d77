#include "engine/ui/Toggle.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"

namespace eng {

void Toggle::Visit(FieldVisitor& v) { v.Field("isOn", isOn_); }

void Toggle::SetIsOn(bool on) {
  if (isOn_ == on) return;
  isOn_ = on;
  onValueChanged.Raise();
}

HOLE_REGISTER_COMPONENT(Toggle)

}  // namespace eng
