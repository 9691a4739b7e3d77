/*
 * Builds the offset points of punches and shakes once, then reads them back by progress. Punch and
 * Shake both take their point count from Swings and leave the first and last points at zero; At
 * blends between the two neighbours of a progress.
 */
#include "engine/tween/KeyframePath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FloatFunctions.h"
#include "engine/tween/TweenRandom.h"

namespace eng {

namespace {
// Turns d by angleDegrees about a random axis at right angles to it.
Vec3 TurnAside(const Vec3& d, float angleDegrees, TweenRandom& random) {
  Vec3 axis = glm::cross(d, random.Direction());
  // A random direction nearly parallel to d gives a cross product too short to normalize, so a
  // fixed axis not along d steps in.
  if (glm::length(axis) < 1e-4f) axis = glm::cross(d, std::abs(d.x) < 0.9f ? kRight : kUp);
  return eng::AngleAxis(glm::radians(angleDegrees), glm::normalize(axis)) * d;
}
}  // namespace

int KeyframePath::Swings(float duration, int vibrato) {
  // At least 2 keeps the divisor n - 1 below from being zero.
  return std::max(2, static_cast<int>(std::lround(static_cast<float>(vibrato) * duration)));
}

KeyframePath KeyframePath::Punch(const Vec3& punch, float duration, int vibrato, float elasticity) {
  const int n = Swings(duration, vibrato);
  const float bounce = std::clamp(elasticity, 0.0f, 1.0f);
  KeyframePath path;
  path.smooth_ = true;
  path.points_.assign(static_cast<size_t>(n) + 1, Vec3(0));
  for (int i = 1; i < n; ++i) {
    const float swing = static_cast<float>(n - i) / static_cast<float>(n - 1);
    // With n = 5 and bounce 1 the factors run 1, -0.75, 0.5, -0.25.
    path.points_[i] = punch * swing * (i % 2 == 1 ? 1.0f : -bounce);
  }
  return path;
}

KeyframePath KeyframePath::Shake(const Vec3& strength, float duration, int vibrato,
                                 float randomness, bool fadeOut, uint64_t seed) {
  const int n = Swings(duration, vibrato);
  TweenRandom random(seed);
  KeyframePath path;
  path.points_.assign(static_cast<size_t>(n) + 1, Vec3(0));
  Vec3 dir = random.Direction();
  for (int i = 1; i < n; ++i) {
    // Each turn starts from the unscaled dir, so strength and fade never build up from point to
    // point.
    if (i > 1) dir = TurnAside(-dir, random.Range(-randomness, randomness), random);
    const float fade = fadeOut ? static_cast<float>(n - i) / static_cast<float>(n - 1) : 1.0f;
    path.points_[i] = dir * strength * fade;
  }
  return path;
}

Vec3 KeyframePath::At(float u) const {
  const int n = static_cast<int>(points_.size()) - 1;
  if (n <= 0) return Vec3(0);
  const float s = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(n);
  // At u = 1, s equals n; the cap keeps i + 1 inside the points and f becomes 1.
  const int i = std::min(static_cast<int>(s), n - 1);
  float f = s - static_cast<float>(i);
  if (smooth_) f = 0.5f - 0.5f * eng::Cos(f * 3.14159265f);
  return points_[i] + (points_[i + 1] - points_[i]) * f;
}

}  // namespace eng
