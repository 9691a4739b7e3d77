#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace eng {

// A text label of the overlay, laid out inside its rectangle by its alignment;
// lines break at "\n".
class Text : public Graphic {
 public:
  enum class Alignment {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
  };

  const char* TypeName() const override { return "Text"; }
  void Visit(FieldVisitor& v) override;

  std::string text;
  int fontSize = 14;
  std::string font;  // resource path; empty for the default face
  Alignment alignment = Alignment::MiddleCenter;
};

}  // namespace eng
