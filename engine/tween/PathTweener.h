#pragma once

#include <functional>

#include "engine/tween/KeyframePath.h"
#include "engine/tween/TweenCore.h"

namespace eng {

// Punches and shakes: follows a path of offsets around the value the target has
// when the tween starts, and comes back to that value at the end.
class PathTweener : public TweenCore {
 public:
  using Getter = std::function<Vec3()>;
  using Setter = std::function<void(Vec3)>;

  PathTweener(Getter getter, Setter setter, KeyframePath path, float duration);

 private:
  void Capture() override { from_ = get_(); }
  void Apply(float u) override { set_(from_ + path_.At(u)); }

  Getter get_;
  Setter set_;
  KeyframePath path_;
  Vec3 from_{0};
};

}  // namespace eng
