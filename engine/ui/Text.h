#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace eng {

// A text label of the overlay, laid out in its rectangle: one line, centred
// vertically, aligned across by `alignment`. An outline of outlineWidth pixels
// keeps light letters legible over a busy scene.
class Text : public Graphic {
 public:
  enum class Alignment { Left = 0, Center = 1, Right = 2 };

  const char* TypeName() const override { return "Text"; }
  void Visit(FieldVisitor& v) override;

  std::string text;
  int fontSize = 14;
  std::string font;  // resource path; empty for the default face
  Alignment alignment = Alignment::Center;
  Color outlineColor = Color::Clear();
  float outlineWidth = 0;
};

}  // namespace eng
