/*
 * Turns the linear progress of a tween into eased progress with the curves of the tweeny library.
 * ApplyEase settles both ends itself and hands what lies between to Curve, which picks the tweeny
 * easing for the enum value and evaluates it through Run. Nothing is stored between calls.
 */
#include "engine/tween/Ease.h"

#include <tweeny/easing.h>

namespace eng {

namespace {
using E = tweeny::easing;

// Each tweeny easing is an object of its own type, so the parameter has to be a template.
template <class Curve>
float Run(const Curve& curve, float t) {
  // Running from 0 to 1 makes the result a share of the way: quadraticOut at 0.5 gives 0.75.
  return curve.run(t, 0.0f, 1.0f);
}

float Curve(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear:
      return Run(E::linear, t);
    case Ease::InQuad:
      return Run(E::quadraticIn, t);
    case Ease::OutQuad:
      return Run(E::quadraticOut, t);
    case Ease::InOutQuad:
      return Run(E::quadraticInOut, t);
    case Ease::InCubic:
      return Run(E::cubicIn, t);
    case Ease::OutCubic:
      return Run(E::cubicOut, t);
    case Ease::InOutCubic:
      return Run(E::cubicInOut, t);
    case Ease::InQuart:
      return Run(E::quarticIn, t);
    case Ease::OutQuart:
      return Run(E::quarticOut, t);
    case Ease::InOutQuart:
      return Run(E::quarticInOut, t);
    case Ease::InQuint:
      return Run(E::quinticIn, t);
    case Ease::OutQuint:
      return Run(E::quinticOut, t);
    case Ease::InOutQuint:
      return Run(E::quinticInOut, t);
    case Ease::InSine:
      return Run(E::sinusoidalIn, t);
    case Ease::OutSine:
      return Run(E::sinusoidalOut, t);
    case Ease::InOutSine:
      return Run(E::sinusoidalInOut, t);
    case Ease::InExpo:
      return Run(E::exponentialIn, t);
    case Ease::OutExpo:
      return Run(E::exponentialOut, t);
    case Ease::InOutExpo:
      return Run(E::exponentialInOut, t);
    case Ease::InCirc:
      return Run(E::circularIn, t);
    case Ease::OutCirc:
      return Run(E::circularOut, t);
    case Ease::InOutCirc:
      return Run(E::circularInOut, t);
    case Ease::InBack:
      return Run(E::backIn, t);
    case Ease::OutBack:
      return Run(E::backOut, t);
    case Ease::InOutBack:
      return Run(E::backInOut, t);
    case Ease::InBounce:
      return Run(E::bounceIn, t);
    case Ease::OutBounce:
      return Run(E::bounceOut, t);
    case Ease::InOutBounce:
      return Run(E::bounceInOut, t);
    case Ease::InElastic:
      return Run(E::elasticIn, t);
    case Ease::OutElastic:
      return Run(E::elasticOut, t);
    case Ease::InOutElastic:
      return Run(E::elasticInOut, t);
  }
  // Reached only by a value outside the named eases, which then plays as linear.
  return t;
}
}  // namespace

float ApplyEase(Ease ease, float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // Not clamped, so the overshoot of Back and Elastic reaches the caller.
  return Curve(ease, t);
}

}  // namespace eng
