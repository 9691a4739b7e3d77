#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"
#include "engine/tween/RotateMode.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSequence.h"

// The game's way into the tween library. Tweens of a transform run in the scene
// of its object and are tied to that object; the others run in the current scene
// and can be tied to an object with SetLink. Every tween starts from the value its
// target has when it starts playing and eases with out-quad unless told otherwise.
namespace eng {

// One value through a getter and a setter.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float end,
         float duration);
Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, const Vec3& end,
         float duration);
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, const Color& end,
         float duration);
// Only the alpha of a colour; red, green and blue are left as the setter finds them.
Tween ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
              float duration);

// World position, local position, local scale.
Tween DOMove(Transform& transform, const Vec3& end, float duration);
Tween DOLocalMove(Transform& transform, const Vec3& end, float duration);
Tween DOScale(Transform& transform, const Vec3& end, float duration);
Tween DOScale(Transform& transform, float end, float duration);

// World or local rotation to Euler angles in degrees.
Tween DORotate(Transform& transform, const Vec3& endEuler, float duration,
               RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform& transform, const Vec3& endEuler, float duration,
                    RotateMode mode = RotateMode::Fast);

// A knock by `punch` (local position, local scale, local Euler degrees) that
// swings back to the start; vibrato is swings per second.
Tween DOPunchPosition(Transform& transform, const Vec3& punch, float duration, int vibrato = 10,
                      float elasticity = 1.0f);
Tween DOPunchScale(Transform& transform, const Vec3& punch, float duration, int vibrato = 10,
                   float elasticity = 1.0f);
Tween DOPunchRotation(Transform& transform, const Vec3& punch, float duration, int vibrato = 10,
                      float elasticity = 1.0f);

// How a shake trembles: vibrato is swings per second, randomness how far
// (in degrees) each swing's direction may turn from straight back, fadeOut whether the
// swings die down. The same seed gives the same tremble; without one the scene's tween
// seed stream decides.
struct ShakeStyle {
  int vibrato = 10;
  float randomness = 90.0f;
  bool fadeOut = true;
  std::optional<uint64_t> seed;
};

// A random tremble within strength that ends back at the start (local position,
// local Euler degrees, local scale).
Tween DOShakePosition(Transform& transform, float duration, const Vec3& strength,
                      const ShakeStyle& style = {});
Tween DOShakeRotation(Transform& transform, float duration, const Vec3& strength,
                      const ShakeStyle& style = {});
Tween DOShakeScale(Transform& transform, float duration, const Vec3& strength,
                   const ShakeStyle& style = {});

// A parabolic jump of the world position to end: numJumps hops, each topping out
// jumpPower above the straight way.
Tween DOJump(Transform& transform, const Vec3& end, float jumpPower, int numJumps, float duration);

// An empty sequence in the current scene. Its own pace is linear unless it is given
// an ease; the tweens in it keep theirs.
TweenSequence NewTweenSequence();

// Kills the tweens tied to target, or to the transform's object; the number killed.
int KillTweensOf(const Object& target, bool complete = false);
int KillTweensOf(Transform& target, bool complete = false);

}  // namespace eng
