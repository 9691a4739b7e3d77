#include "engine/ui/Canvas.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"

namespace eng {

void Canvas::Visit(FieldVisitor& v) {
  v.Field("renderMode", renderMode);
  v.Field("sortingOrder", sortingOrder);
}

ENG_REGISTER_COMPONENT(Canvas)

}  // namespace eng
