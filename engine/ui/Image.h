#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace eng {

// A picture of the overlay: a sprite (a texture's resource path) tinted by colour,
// shown up to its fill amount (0 hides it, 1 shows it whole). Without a sprite it
// is a plain rectangle of its colour.
class Image : public Graphic {
 public:
  // How a partial fill cuts the picture: from one side across (horizontal,
  // vertical) or as a sweep around the centre (radial, a clock hand from the top).
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial = 2 };

  const char* TypeName() const override { return "Image"; }
  void Visit(FieldVisitor& v) override;

  std::string sprite;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the
  // bottom, 1 from the top. Radial: where the sweep starts, 0 top, 1 right,
  // 2 bottom, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1; a NaN reads as 0.
  void SetFillAmount(float amount);

  // The sprite's size in pixels; (0, 0) without a sprite or when it is missing.
  Vec2 spriteSize() const;

 private:
  float fillAmount_ = 1;
};

}  // namespace eng
