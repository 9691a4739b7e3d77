/*
 * Checks the easing functions against closed forms computed here in double precision. One
 * parameterised test takes an ease from the table at the bottom, checks both ends and inputs
 * beyond them, then compares five inner points with Expected. A separate test uses literal values,
 * so a mistake shared by the library and the closed forms would still show up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

namespace {

using eng::ApplyEase;
using eng::Ease;

// Closed forms of the standard curves, written out independently of the library.
constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;

// Four parabolas that join without a gap. The first reaches 7.5625 * (1 / 2.75)^2 = 1 at t = 1 /
// 2.75, and the second also starts from 1, then dips to 0.75. At t = 0.5 the second one applies
// and gives 0.015625 + 0.75 = 0.765625.
double OutBounce(double t) {
  const double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return n * (t - 1.5 / d) * (t - 1.5 / d) + 0.75;
  if (t < 2.5 / d) return n * (t - 2.25 / d) * (t - 2.25 / d) + 0.9375;
  return n * (t - 2.625 / d) * (t - 2.625 / d) + 0.984375;
}

double Expected(Ease e, double t) {
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::OutQuart:
      return 1 - std::pow(1 - t, 4);
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3);
    case Ease::OutQuint:
      return 1 - std::pow(1 - t, 5);
    case Ease::InBack:
      return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack:
      return 1 + (kBack + 1) * std::pow(t - 1, 3) + kBack * std::pow(t - 1, 2);
    case Ease::InOutBack:
      return t < 0.5
                 ? std::pow(2 * t, 2) * ((kBackInOut + 1) * 2 * t - kBackInOut) / 2
                 : (std::pow(2 * t - 2, 2) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::OutElastic:
      // At t = 1 this gives about 1.0005, not 1, because the sine is still 0.5 there and is scaled
      // by 2^-10. The exact ends therefore have separate checks and are not compared with this
      // formula.
      return std::pow(2, -10 * t) * std::sin((10 * t - 0.75) * (2 * kPi / 3)) + 1;
    default:
      // An ease added to the table without a formula here fails, since EXPECT_NEAR never accepts
      // NaN.
      return NAN;
  }
}

struct EaseCase {
  const char* name;
  Ease ease;
};

class EaseTable : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTable, EndsAreExactAndInnerPointsFollowTheClosedForm) {
  const Ease e = GetParam().ease;
  EXPECT_EQ(ApplyEase(e, 0.0f), 0.0f);
  EXPECT_EQ(ApplyEase(e, 1.0f), 1.0f);
  // Inputs outside 0 to 1 must give the end values, even for curves that overshoot in between.
  EXPECT_EQ(ApplyEase(e, -0.5f), 0.0f);
  EXPECT_EQ(ApplyEase(e, 1.5f), 1.0f);
  for (double t : {0.1, 0.25, 0.5, 0.75, 0.9})
    EXPECT_NEAR(ApplyEase(e, static_cast<float>(t)), Expected(e, t), 2e-5) << "t = " << t;
}

// The name becomes the test's suffix, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    GameEases, EaseTable,
    ::testing::Values(EaseCase{"Linear", Ease::Linear}, EaseCase{"OutQuad", Ease::OutQuad},
                      EaseCase{"InOutQuad", Ease::InOutQuad}, EaseCase{"InSine", Ease::InSine},
                      EaseCase{"OutSine", Ease::OutSine}, EaseCase{"InOutSine", Ease::InOutSine},
                      EaseCase{"OutQuart", Ease::OutQuart}, EaseCase{"InCirc", Ease::InCirc},
                      EaseCase{"OutCirc", Ease::OutCirc}, EaseCase{"InCubic", Ease::InCubic},
                      EaseCase{"OutCubic", Ease::OutCubic}, EaseCase{"OutQuint", Ease::OutQuint},
                      EaseCase{"InBack", Ease::InBack}, EaseCase{"OutBack", Ease::OutBack},
                      EaseCase{"InOutBack", Ease::InOutBack},
                      EaseCase{"OutBounce", Ease::OutBounce},
                      EaseCase{"OutElastic", Ease::OutElastic}),
    [](const ::testing::TestParamInfo<EaseCase>& param) { return std::string(param.param.name); });

// Hand-computed points that pin the shapes the game relies on.
TEST(EaseShapes, KnownMiddleValues) {
  EXPECT_NEAR(ApplyEase(Ease::OutQuad, 0.5f), 0.75, 1e-6);
  // 1 - 2.70158 * 0.125 + 1.70158 * 0.25 = 1.0876975; InBack mirrors it below zero.
  EXPECT_NEAR(ApplyEase(Ease::OutBack, 0.5f), 1.0876975, 1e-5);  // overshoots
  EXPECT_NEAR(ApplyEase(Ease::InBack, 0.5f), -0.0876975, 1e-5);  // pulls back first
  EXPECT_NEAR(ApplyEase(Ease::OutBounce, 0.5f), 0.765625, 1e-6);
  EXPECT_NEAR(ApplyEase(Ease::OutElastic, 0.5f), 1.015625, 1e-5);
  EXPECT_NEAR(ApplyEase(Ease::OutCirc, 0.5f), std::sqrt(0.75), 1e-6);
}

}  // namespace
