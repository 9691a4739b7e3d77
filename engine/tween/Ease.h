#pragma once

#include <cstdint>
#include <functional>

namespace eng {

// The easing curves a tween can follow. Each maps a tween's linear progress
// (0 at its start, 1 at its end) to the share of the way its value has moved;
// Back and Elastic overshoot on the way.
enum class Ease : uint8_t {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  InElastic,
  OutElastic,
  InOutElastic,
};

// A designer's own curve, given the linear progress 0..1.
using EaseFunction = std::function<float(float)>;

// Every tween that does not choose its ease follows this one.
constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased progress for a linear progress t. The ends are exact (0 at t <= 0,
// 1 at t >= 1) so a finished tween lands precisely on its end value.
float ApplyEase(Ease ease, float t);

}  // namespace eng
