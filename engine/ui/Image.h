#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace eng {

// A picture of the overlay: a sprite (a texture's resource path) tinted by colour,
// shown up to its fill amount (0 hides it, 1 shows it whole).
class Image : public Graphic {
 public:
  const char* TypeName() const override { return "Image"; }
  void Visit(FieldVisitor& v) override;

  std::string sprite;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1; a NaN reads as 0.
  void SetFillAmount(float amount);

  // The sprite's size in pixels; (0, 0) without a sprite or when it is missing.
  Vec2 spriteSize() const;

 private:
  float fillAmount_ = 1;
};

}  // namespace eng
