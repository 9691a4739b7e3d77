#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace eng {

// A text label of the overlay.
class Text : public Graphic {
 public:
  const char* TypeName() const override { return "Text"; }
  void Visit(FieldVisitor& v) override;

  std::string text;
  int fontSize = 14;
  std::string font;  // resource path; empty for the default face
};

}  // namespace eng
