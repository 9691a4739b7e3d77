#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace eng {

class FieldVisitor;

// How the view moves from one camera set-up to the next: a curve of the weight of
// the new view over the blend's duration.
struct CameraBlend {
  enum class Style {
    Cut = 0,        // at once
    EaseInOut = 1,  // slow away from the old view, slow into the new one
    EaseIn = 2,     // straight away from the old view, slow into the new one
    EaseOut = 3,    // slow away from the old view, straight into the new one
    HardIn = 4,     // slow away from the old view, speeding up into the new one
    HardOut = 5,    // fast away from the old view, slowing into the new one
    Linear = 6,
    Custom = 7,  // customCurve
  };

  Style style = Style::EaseInOut;
  float time = 2;  // seconds
  // (progress 0..1, weight) keys joined by straight lines; empty reads as linear.
  std::vector<Vec2> customCurve;

  // A blend that takes no time.
  bool isCut() const { return style == Style::Cut || time <= 0; }
  // The new view's weight at progress 0..1 (clamped).
  float Weight(float progress) const;

  void Visit(FieldVisitor& v);
};

}  // namespace eng
