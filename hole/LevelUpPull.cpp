#include "hole/LevelUpPull.h"

#include <algorithm>
#include <cmath>

namespace {
// The share of the pull spent speeding up, and again slowing down.
constexpr float kEase = 0.15f;
// The steady middle goes this much faster than a straight run would.
constexpr float kTopSpeed = 1 / (1 - kEase);
constexpr int kBlendKeys = 32;
}  // namespace

LevelUpPull::LevelUpPull(float distanceRatio)
    : distanceRatio_(std::max(distanceRatio, 1e-3f)),
      duration_(std::max(
          kShortestPull,
          kTopSpeed * (std::log(kSwell) + std::abs(std::log(distanceRatio_))) / kSteadyShrink)) {}

float LevelUpPull::Progress(float elapsed) const {
  const float p = std::clamp(elapsed / duration_, 0.0f, 1.0f);
  const float ramp = 2 * kEase * (1 - kEase);
  if (p < kEase) return p * p / ramp;
  if (p > 1 - kEase) return 1 - (1 - p) * (1 - p) / ramp;
  return (p - kEase / 2) / (1 - kEase);
}

eng::CameraBlend LevelUpPull::Blend() const {
  eng::CameraBlend blend{eng::CameraBlend::Style::Custom, duration_, {}};
  // The weight that puts the camera at distance d0 * ratio^progress, as the blend
  // moves it in a straight line from d0 to d0 * ratio.
  const bool same = std::abs(distanceRatio_ - 1) < 1e-3f;
  for (int i = 0; i <= kBlendKeys; ++i) {
    const float p = static_cast<float>(i) / kBlendKeys;
    const float u = Progress(p * duration_);
    const float w = same ? u : (std::pow(distanceRatio_, u) - 1) / (distanceRatio_ - 1);
    blend.customCurve.push_back({p, w});
  }
  return blend;
}

float LevelUpPull::Swell(float elapsed, float from) const {
  const float rise = std::clamp(elapsed / kSwellRise, 0.0f, 1.0f);
  const float eased = 1 - (1 - rise) * (1 - rise);
  const float settling = std::pow(kSwell, 1 - Progress(elapsed));
  return from + (settling - from) * eased;
}
