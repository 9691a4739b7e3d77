/*
 * Passes a label's fields to the visitor after those of Graphic, and registers the type so it can
 * be created by name.
 */
#include "engine/ui/Text.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"

namespace eng {

void Text::Visit(FieldVisitor& v) {
  Graphic::Visit(v);
  v.Field("text", text);
  v.Field("fontSize", fontSize);
  v.Field("font", font);
  v.Field("alignment", alignment);
  v.Field("outlineColor", outlineColor);
  v.Field("outlineWidth", outlineWidth);
}

ENG_REGISTER_COMPONENT(Text)

}  // namespace eng
