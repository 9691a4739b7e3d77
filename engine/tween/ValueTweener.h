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
      : TweenCore(duration), set_(std::move(setter)), end_(end), get_(std::move(getter)) {}

 private:
  void Capture() override {
    from_ = get_();
    to_ = relative ? TweenAdd(from_, end_) : end_;
  }
  void Apply(float u) override { set_(TweenLerp(from_, to_, u)); }

  // What every frame reads first, right after the tween's own fields.
  T from_{};
  T to_{};
  Setter set_;
  T end_;
  Getter get_;
};

}  // namespace eng
