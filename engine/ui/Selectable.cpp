/*
 * Passes the interactable flag to the visitor for derived controls.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Field.h"

namespace eng {

void Selectable::Visit(FieldVisitor& v) {
  v.Field("interactable", interactable);
}

}  // namespace eng
