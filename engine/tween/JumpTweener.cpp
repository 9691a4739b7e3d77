/*
 * Moves a point along the straight line between two ends and adds a parabolic lift in y for each
 * hop.
 */
#include "engine/tween/JumpTweener.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {

JumpTweener::JumpTweener(Getter getter, Setter setter, const Vec3& end, float power, int jumps,
                         float duration)
    : TweenCore(duration),
      get_(std::move(getter)),
      set_(std::move(setter)),
      end_(end),
      power_(power),
      jumps_(std::max(jumps, 1)) {}

void JumpTweener::Capture() {
  from_ = get_();
  to_ = relative ? from_ + end_ : end_;
}

void JumpTweener::Apply(float u) {
  // Only the hop count is clamped: an overshooting ease carries the straight part past its end
  // without starting another hop.
  const float hops = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(jumps_);
  const float f = hops - std::floor(hops);
  Vec3 p = from_ + (to_ - from_) * u;
  p.y += 4.0f * power_ * f * (1.0f - f);
  set_(p);
}

}  // namespace eng
