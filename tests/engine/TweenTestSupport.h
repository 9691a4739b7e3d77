#pragma once

#include <gtest/gtest.h>

#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "support/SceneFixture.h"

namespace tween_test {

// Frames of 1/16 s: a binary fraction, so tween times land exactly on frames.
class TweenTest : public testing_support::SceneTest {
 protected:
  static constexpr float kStep = 0.0625f;
  void Step(int frames = 1) { Frames(frames, kStep); }
  // Frames until `seconds` of game time have passed.
  void Run(float seconds) { Step(static_cast<int>(seconds / kStep + 0.5f)); }
  eng::Tween Float(float end, float duration) {
    return eng::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
  }
  eng::Transform& NewTransform(const char* name = "Target") {
    return scene.CreateObject(name)->transform();
  }
  eng::TweenSystem& tweens() { return scene.System<eng::TweenSystem>(); }

  float value = 0;
};

inline void ExpectVec(const eng::Vec3& actual, const eng::Vec3& expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

}  // namespace tween_test
