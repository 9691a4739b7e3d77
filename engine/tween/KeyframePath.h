#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

// Offsets from a start value that a punch or a shake passes through at even
// steps of its progress, beginning and ending at no offset. Vibrato counts
// swings per second, so a longer punch keeps the same feel; there are always at
// least two swings.
class KeyframePath {
 public:
  // Out to `punch`, then back and forth with a linearly dying swing; elasticity
  // (0..1) scales how far each swing goes past the start on the other side.
  static KeyframePath Punch(const Vec3& punch, float duration, int vibrato, float elasticity);
  // Jumps between random offsets within `strength` on each axis, each one turned
  // 180 degrees, give or take up to `randomness` degrees, from the one before;
  // with fadeOut the offsets shrink toward the end.
  static KeyframePath Shake(const Vec3& strength, float duration, int vibrato, float randomness,
                            bool fadeOut, uint64_t seed);

  // The offset at progress u, kept within 0..1.
  Vec3 At(float u) const;
  const std::vector<Vec3>& points() const { return points_; }

 private:
  static int Swings(float duration, int vibrato);

  std::vector<Vec3> points_;
  // Punches glide in and out of each point like a spring; shakes jolt.
  bool smooth_ = false;
};

}  // namespace eng
