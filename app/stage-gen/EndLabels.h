#pragma once

#include <string>

#include "engine/core/JsonValue.h"

// Labels a generated stage's end points with the hole sizes they stand for, through
// the same rig and operation the designer's command line uses, on the stage built
// awake as the command builds it, so the shipped stages need no hand labelling and
// the command finds nothing to change in them.
class EndLabels {
 public:
  // A template that is not a stage comes back as it was. Throws eng::TemplateError
  // naming `source` when the game tuning cannot be read or a point has no label.
  static eng::Json Apply(const eng::Json& json, const std::string& source);
};
