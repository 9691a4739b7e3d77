#include "engine/ui/Button.h"

#include "engine/core/ComponentRegistry.h"

namespace eng {

void Button::Click() {
  if (interactable) onClick.Raise();
}

HOLE_REGISTER_COMPONENT(Button)

}  // namespace eng
