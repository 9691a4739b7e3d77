#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/FloatFunctions.h"
#include "engine/core/Math.h"

namespace eng {

// A small seeded generator (SplitMix64) whose draws are the same on every
// platform, so a shake made with a given seed always takes the same path.
class TweenRandom {
 public:
  explicit TweenRandom(uint64_t seed = 0) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi).
  float Range(float lo, float hi) {
    const float unit = static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
    return lo + (hi - lo) * unit;
  }
  // A direction drawn evenly over the sphere.
  Vec3 Direction() {
    const float z = Range(-1.0f, 1.0f);
    const float angle = Range(0.0f, 6.2831853f);
    const float r = std::sqrt(1.0f - z * z);
    return {r * eng::Cos(angle), r * eng::Sin(angle), z};
  }

 private:
  uint64_t state_;
};

}  // namespace eng
