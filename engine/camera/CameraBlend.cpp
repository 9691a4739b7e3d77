/*
 * Turns a blend's progress into the new view's weight, through a cubic with chosen end slopes for
 * the eased styles, and through straight lines between keys for a custom curve.
 */
#include "engine/camera/CameraBlend.h"

#include <algorithm>

#include "engine/core/Field.h"

namespace eng {

namespace {

// Cubic from 0 to 1 with the given slopes at its two ends.
float Hermite(float t, float startSlope, float endSlope) {
  const float t2 = t * t, t3 = t2 * t;
  // The middle term alone is the smooth step: with both slopes 0, t = 0.25 gives 0.156.
  return (t3 - 2 * t2 + t) * startSlope + (-2 * t3 + 3 * t2) + (t3 - t2) * endSlope;
}

float Piecewise(const std::vector<Vec2>& keys, float t) {
  if (keys.empty()) return t;
  // Sorts a copy, so keys may be given in any order and the stored curve is left as it is. Outside
  // the keys the first or last weight holds.
  std::vector<Vec2> sorted = keys;
  std::sort(sorted.begin(), sorted.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x; });
  if (t <= sorted.front().x) return sorted.front().y;
  for (size_t i = 1; i < sorted.size(); ++i) {
    const Vec2& a = sorted[i - 1];
    const Vec2& b = sorted[i];
    if (t <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x) : b.y;
  }
  return sorted.back().y;
}

}  // namespace

float CameraBlend::Weight(float progress) const {
  // Comes before the style, so a blend with no time gives full weight whatever its curve.
  if (isCut()) return 1;
  const float t = Clamp01(progress);
  switch (style) {
    case Style::Cut:
      return 1;
    case Style::EaseInOut:
      return Hermite(t, 0, 0);
    case Style::EaseIn:
      return Hermite(t, 1, 0);
    case Style::EaseOut:
      return Hermite(t, 0, 1);
    case Style::HardIn:
      return Hermite(t, 0, 2);
    case Style::HardOut:
      return Hermite(t, 2, 0);
    case Style::Linear:
      return t;
    case Style::Custom:
      return Piecewise(customCurve, t);
  }
  return t;
}

void CameraBlend::Visit(FieldVisitor& v) {
  v.Field("style", style);
  v.Field("time", time);
  v.Field("customCurve", customCurve);
}

}  // namespace eng
