/*
 * Passes a graphic's shared fields to the visitor and combines its own alpha with its canvas
 * groups' fade.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Field.h"
#include "engine/ui/CanvasGroup.h"

namespace eng {

void Graphic::Visit(FieldVisitor& v) {
  v.Field("color", color);
  v.Field("raycastTarget", raycastTarget);
}

float Graphic::visibleAlpha() const {
  return color.a * CanvasGroup::AlphaAt(gameObject());
}

}  // namespace eng
