#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hole/LevelUpPull.h"

namespace {

// The hole's drawn size on screen over a pull from a view at distance 1 to one at
// `ratio`: its swell over the camera's distance, as the blend moves the camera in a
// straight line between the two.
float OnScreen(const LevelUpPull& pull, float ratio, float t) {
  const float w = pull.Blend().Weight(t / pull.duration());
  return pull.Swell(t, 1) / (1 + (ratio - 1) * w);
}

// Whatever the two views' distances, the hole swells at once and its size on screen
// then never drops by more than a twentieth within half a second, and the pull ends
// on the new view with the hole drawn at its true size.
TEST(LevelUpPullTest, TheSwellAndThePullKeepEveryDropSlowForAnyPairOfViews) {
  for (float ratio : {1.0f, 0.7f, 1.6f, 1.9f, 4.0f}) {
    SCOPED_TRACE("distance ratio " + std::to_string(ratio));
    const LevelUpPull pull(ratio);
    EXPECT_GE(pull.duration(), LevelUpPull::kShortestPull);
    EXPECT_GT(OnScreen(pull, ratio, LevelUpPull::kSwellRise), 1.1f);
    constexpr float kStep = 1.0f / 60.0f;
    float smallest = 1;
    for (float t = LevelUpPull::kSwellRise; t + 0.5f <= pull.duration() + kStep; t += kStep)
      smallest = std::min(smallest, OnScreen(pull, ratio, t + 0.5f) / OnScreen(pull, ratio, t));
    EXPECT_GE(smallest, 0.95f);
    EXPECT_FLOAT_EQ(pull.Blend().Weight(1), 1);
    EXPECT_NEAR(pull.Swell(pull.duration(), 1), 1, 1e-5f);
  }
}

}  // namespace
