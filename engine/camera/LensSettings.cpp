/*
 * Hands the lens values to a visitor by name, one listing for loading and saving.
 */
#include "engine/camera/LensSettings.h"

#include "engine/core/Field.h"

namespace eng {

void LensSettings::Visit(FieldVisitor& v) {
  v.Field("fieldOfView", fieldOfView);
  v.Field("nearClipPlane", nearClipPlane);
  v.Field("farClipPlane", farClipPlane);
}

}  // namespace eng
