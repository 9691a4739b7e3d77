#pragma once

#include <functional>
#include <utility>

#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenValue.h"

namespace eng {

// Moves one value (a float, vector, colour or rotation) from where it is when the
// tween starts to a fixed end value, reading and writing it through the given
// getter and setter.
template <class T>
class ValueTweener : public TweenCore {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(T)>;

  ValueTweener(Getter getter, Setter setter, const T& end, float duration)
      : TweenCore(duration), get_(std::move(getter)), set_(std::move(setter)), end_(end) {}

 private:
  void Capture() override {
    from_ = get_();
    to_ = relative ? TweenAdd(from_, end_) : end_;
  }
  void Apply(float u) override { set_(TweenLerp(from_, to_, u)); }

  Getter get_;
  Setter set_;
  T end_;
  T from_{};
  T to_{};
};

}  // namespace eng
