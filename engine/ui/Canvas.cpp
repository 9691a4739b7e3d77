/*
 * Keeps a canvas listed in its scene's CanvasRegistry from waking until destruction.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasRegistry.h"

namespace eng {

void Canvas::Visit(FieldVisitor& v) {
  v.Field("renderMode", renderMode);
  v.Field("sortingOrder", sortingOrder);
}

void Canvas::Awake() {
  scene().System<CanvasRegistry>().Add(this);
}

void Canvas::OnDestroy() {
  // Looks the registry up without assuming it exists, since there may be none left to leave.
  if (auto* registry = scene().FindSystem<CanvasRegistry>()) registry->Remove(this);
}

ENG_REGISTER_COMPONENT(Canvas)

}  // namespace eng
