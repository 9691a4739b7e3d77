#pragma once

#include "engine/camera/CameraBlend.h"

// How a level-up shows on screen. The new level's camera stands further back, which
// by itself makes the hole smaller on screen just as it grows. So the hole first
// swells past its new size, and then the camera draws back while the swell settles,
// both on one schedule that shrinks the hole's drawn size by the same small share
// every second: the world is seen drawing away around a hole that has grown, never
// the hole shrinking.
class LevelUpPull {
 public:
  // How much wider the hole is drawn than it is, at the top of the swell.
  static constexpr float kSwell = 1.12f;
  // How fast the swell reaches its top, in seconds.
  static constexpr float kSwellRise = 0.3f;
  // The largest drop of the hole's drawn size, as a natural log per second: about
  // 4 % in half a second, well under what reads as shrinking.
  static constexpr float kSteadyShrink = 0.085f;
  // The pull never takes less than the camera's usual change of view.
  static constexpr float kShortestPull = 1.5f;

  // distanceRatio: the new view's distance from the hole over the current one's.
  explicit LevelUpPull(float distanceRatio);

  float duration() const { return duration_; }
  // The camera's blend to the new view over duration(): its distance from the hole
  // grows by the same factor every second.
  eng::CameraBlend Blend() const;
  // The hole's drawn width over its true width, `elapsed` seconds after the
  // level-up, starting from `from`.
  float Swell(float elapsed, float from) const;

 private:
  // 0 to 1 over the pull: steady in its middle, easing in and out at its ends.
  float Progress(float elapsed) const;

  float distanceRatio_;
  float duration_;
};
