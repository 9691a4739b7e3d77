#pragma once

#include "engine/core/Component.h"

namespace eng {

// Something the overlay draws: a tinted picture or a text. It is drawn only while
// enabled on an active object, with its alpha times its canvas groups' alpha.
class Graphic : public Component {
 public:
  void Visit(FieldVisitor& v) override;

  Color color = Color::White();
  // Whether taps on it count (buttons behind it do not get them).
  bool raycastTarget = true;

  // color.a times the alpha of the canvas groups above it.
  float visibleAlpha() const;
};

}  // namespace eng
