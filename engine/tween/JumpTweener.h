#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/TweenCore.h"

namespace eng {

// A jump to an end position: the straight way there, lifted by one parabola per
// jump whose top is `power` above that straight way. The ease sets the pace of
// the whole flight.
class JumpTweener : public TweenCore {
 public:
  using Getter = std::function<Vec3()>;
  using Setter = std::function<void(Vec3)>;

  JumpTweener(Getter getter, Setter setter, const Vec3& end, float power, int jumps,
              float duration);

 private:
  void Capture() override;
  void Apply(float u) override;

  Getter get_;
  Setter set_;
  Vec3 end_;
  float power_;
  int jumps_;
  Vec3 from_{0};
  Vec3 to_{0};
};

}  // namespace eng
