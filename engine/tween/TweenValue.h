#pragma once

#include "engine/core/Math.h"

namespace eng {

// Interpolation and relative offsets for each kind of value a tween can drive.
// The eased share u may leave 0..1 (Back, Elastic), so every form extrapolates.

inline float TweenLerp(float a, float b, float u) {
  return a + (b - a) * u;
}
inline Vec3 TweenLerp(const Vec3& a, const Vec3& b, float u) {
  return a + (b - a) * u;
}
inline Color TweenLerp(const Color& a, const Color& b, float u) {
  return Lerp(a, b, u);
}
// Spherical, by the shorter of the two ways round.
inline Quat TweenLerp(const Quat& a, const Quat& b, float u) {
  return glm::normalize(Slerp(a, b, u));
}

inline float TweenAdd(float a, float b) {
  return a + b;
}
inline Vec3 TweenAdd(const Vec3& a, const Vec3& b) {
  return a + b;
}
inline Color TweenAdd(const Color& a, const Color& b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
inline Quat TweenAdd(const Quat& a, const Quat& b) {
  return a * b;
}

}  // namespace eng
