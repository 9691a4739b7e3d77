/*
 * Exposes a picture's fields to the visitor, keeps its fill amount in range and reads its size
 * from the texture.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"

namespace eng {

void Image::Visit(FieldVisitor& v) {
  Graphic::Visit(v);
  v.Field("sprite", sprite);
  v.Field("fillAmount", fillAmount_);
  v.Field("fillMethod", fillMethod);
  v.Field("fillOrigin", fillOrigin);
  v.Field("fillClockwise", fillClockwise);
  // The visitor may have written the field directly, so it goes through the setter again: 1.5
  // becomes 1.
  SetFillAmount(fillAmount_);
}

void Image::SetFillAmount(float amount) {
  // NaN fails ordered comparisons, so it is caught before clamping.
  fillAmount_ = std::isnan(amount) ? 0.0f : Clamp01(amount);
}

Vec2 Image::spriteSize() const {
  if (sprite.empty()) return {0, 0};
  auto texture = Resources::Load<Texture>(sprite);
  if (!texture) return {0, 0};
  return {static_cast<float>(texture->width()), static_cast<float>(texture->height())};
}

ENG_REGISTER_COMPONENT(Image)

}  // namespace eng
