#include "engine/core/FloatFunctions.h"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

// How close each function comes to the exact value, on the desktop's toolchain and the
// browser's, is measured by tests/web/FloatFunctionsCheck.cpp; these are the rules for
// the edges of each domain and what the game's libraries rely on.

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPiF = 0x1.921fb6p+1f;  // pi, rounded to float
constexpr float kHalfPiF = 0x1.921fb6p+0f;
constexpr float kQuarterPiF = 0x1.921fb6p-1f;

uint32_t Bits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float FromBits(uint32_t u) {
  float f = 0;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// NaN matches NaN; zeros match only with their sign.
::testing::AssertionResult Same(float expected, float got) {
  if ((std::isnan(expected) && std::isnan(got)) || Bits(expected) == Bits(got))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "expected " << expected << " (" << std::hexfloat << expected << "), got " << got;
}

struct Case {
  std::string call;
  std::function<float()> result;
  float expected;
};

}  // namespace

TEST(FloatFunctionsTest, DomainEdgesFollowTheCLibraryRules) {
  const Case cases[] = {
      {"Sin(-0)", [] { return eng::Sin(-0.0f); }, -0.0f},
      {"Sin(inf)", [] { return eng::Sin(kInf); }, kNaN},
      {"Sin(nan)", [] { return eng::Sin(kNaN); }, kNaN},
      {"Cos(-0)", [] { return eng::Cos(-0.0f); }, 1.0f},
      {"Cos(-inf)", [] { return eng::Cos(-kInf); }, kNaN},
      {"Tan(-0)", [] { return eng::Tan(-0.0f); }, -0.0f},
      {"Sin(denorm)", [] { return eng::Sin(0x1p-149f); }, 0x1p-149f},
      {"Asin(-1)", [] { return eng::Asin(-1.0f); }, -kHalfPiF},
      {"Asin(-0)", [] { return eng::Asin(-0.0f); }, -0.0f},
      {"Asin(1.0001)", [] { return eng::Asin(1.0001f); }, kNaN},
      {"Acos(1)", [] { return eng::Acos(1.0f); }, 0.0f},
      {"Acos(-1)", [] { return eng::Acos(-1.0f); }, kPiF},
      {"Acos(-0)", [] { return eng::Acos(-0.0f); }, kHalfPiF},
      {"Acos(-2)", [] { return eng::Acos(-2.0f); }, kNaN},
      {"Atan(-inf)", [] { return eng::Atan(-kInf); }, -kHalfPiF},
      {"Atan(-0)", [] { return eng::Atan(-0.0f); }, -0.0f},
      {"Atan2(0, 0)", [] { return eng::Atan2(0.0f, 0.0f); }, 0.0f},
      {"Atan2(-0, 0)", [] { return eng::Atan2(-0.0f, 0.0f); }, -0.0f},
      {"Atan2(0, -0)", [] { return eng::Atan2(0.0f, -0.0f); }, kPiF},
      {"Atan2(-0, -0)", [] { return eng::Atan2(-0.0f, -0.0f); }, -kPiF},
      {"Atan2(-0, -3)", [] { return eng::Atan2(-0.0f, -3.0f); }, -kPiF},
      {"Atan2(5, -0)", [] { return eng::Atan2(5.0f, -0.0f); }, kHalfPiF},
      {"Atan2(-inf, 2)", [] { return eng::Atan2(-kInf, 2.0f); }, -kHalfPiF},
      {"Atan2(1, -inf)", [] { return eng::Atan2(1.0f, -kInf); }, kPiF},
      {"Atan2(-1, inf)", [] { return eng::Atan2(-1.0f, kInf); }, -0.0f},
      {"Atan2(inf, inf)", [] { return eng::Atan2(kInf, kInf); }, kQuarterPiF},
      {"Atan2(inf, -inf)", [] { return eng::Atan2(kInf, -kInf); }, 0x1.2d97c8p+1f},
      {"Atan2(nan, 1)", [] { return eng::Atan2(kNaN, 1.0f); }, kNaN},
      {"Exp(-inf)", [] { return eng::Exp(-kInf); }, 0.0f},
      {"Exp(inf)", [] { return eng::Exp(kInf); }, kInf},
      {"Exp(0)", [] { return eng::Exp(0.0f); }, 1.0f},
      {"Exp(89)", [] { return eng::Exp(89.0f); }, kInf},
      {"Exp(-110)", [] { return eng::Exp(-110.0f); }, 0.0f},
      {"Exp2(10)", [] { return eng::Exp2(10.0f); }, 1024.0f},
      {"Exp2(-149)", [] { return eng::Exp2(-149.0f); }, 0x1p-149f},
      {"Exp2(128)", [] { return eng::Exp2(128.0f); }, kInf},
      {"Log(0)", [] { return eng::Log(0.0f); }, -kInf},
      {"Log(-0)", [] { return eng::Log(-0.0f); }, -kInf},
      {"Log(-1)", [] { return eng::Log(-1.0f); }, kNaN},
      {"Log(1)", [] { return eng::Log(1.0f); }, 0.0f},
      {"Log(inf)", [] { return eng::Log(kInf); }, kInf},
      {"Log2(2^-149)", [] { return eng::Log2(0x1p-149f); }, -149.0f},
      {"Log2(0.25)", [] { return eng::Log2(0.25f); }, -2.0f},
      {"Pow(nan, 0)", [] { return eng::Pow(kNaN, 0.0f); }, 1.0f},
      {"Pow(1, nan)", [] { return eng::Pow(1.0f, kNaN); }, 1.0f},
      {"Pow(-1, inf)", [] { return eng::Pow(-1.0f, kInf); }, 1.0f},
      {"Pow(0.5, inf)", [] { return eng::Pow(0.5f, kInf); }, 0.0f},
      {"Pow(0.5, -inf)", [] { return eng::Pow(0.5f, -kInf); }, kInf},
      {"Pow(2, -inf)", [] { return eng::Pow(2.0f, -kInf); }, 0.0f},
      {"Pow(-8, 1/3)", [] { return eng::Pow(-8.0f, 1.0f / 3); }, kNaN},
      {"Pow(-2, 3)", [] { return eng::Pow(-2.0f, 3.0f); }, -8.0f},
      {"Pow(-2, -4)", [] { return eng::Pow(-2.0f, -4.0f); }, 0.0625f},
      {"Pow(-0, -1)", [] { return eng::Pow(-0.0f, -1.0f); }, -kInf},
      {"Pow(-0, -3)", [] { return eng::Pow(-0.0f, -3.0f); }, -kInf},
      {"Pow(-0, -2)", [] { return eng::Pow(-0.0f, -2.0f); }, kInf},
      {"Pow(-0, 3)", [] { return eng::Pow(-0.0f, 3.0f); }, -0.0f},
      {"Pow(-0, 0.5)", [] { return eng::Pow(-0.0f, 0.5f); }, 0.0f},
      {"Pow(-inf, -3)", [] { return eng::Pow(-kInf, -3.0f); }, -0.0f},
      {"Pow(-inf, 3)", [] { return eng::Pow(-kInf, 3.0f); }, -kInf},
      {"Pow(-inf, 0.5)", [] { return eng::Pow(-kInf, 0.5f); }, kInf},
      {"Pow(10, 39)", [] { return eng::Pow(10.0f, 39.0f); }, kInf},
      {"Pow(10, -46)", [] { return eng::Pow(10.0f, -46.0f); }, 0.0f},
      {"Pow(4, 0.5)", [] { return eng::Pow(4.0f, 0.5f); }, 2.0f},
  };
  for (const Case& c : cases) EXPECT_TRUE(Same(c.expected, c.result())) << c.call;
}

// Compilers rewrite some calls (sinf and cosf of one angle into sincosf, powf(2, y) into
// exp2f, powf(x, 2) into x * x) and not always alike: every form must give the same bits.
TEST(FloatFunctionsTest, TheFormsACompilerRewritesACallIntoAgree) {
  std::mt19937 bits(7);
  for (int i = 0; i < 100000; ++i) {
    const float x = FromBits(bits() & 0x7fffffffu);  // any finite or special magnitude
    const float y = static_cast<float>(static_cast<double>(bits()) * 0x1p-32 * 300 - 150);
    float s = 0, c = 0;
    eng::SinCos(x, s, c);
    ASSERT_TRUE(Same(eng::Sin(x), s)) << std::hexfloat << x;
    ASSERT_TRUE(Same(eng::Cos(x), c)) << std::hexfloat << x;
    ASSERT_TRUE(Same(eng::Exp2(y), eng::Pow(2.0f, y))) << std::hexfloat << y;
    ASSERT_TRUE(Same(x * x, eng::Pow(x, 2.0f))) << std::hexfloat << x;
    ASSERT_TRUE(Same(1 / x, eng::Pow(x, -1.0f))) << std::hexfloat << x;
  }
}

// A tree spinning at 10 rad/s, as one was 13.56 s into a replay of stage 4, where the
// desktop's C library and the browser's first rounded the game apart: the sine Bullet
// takes of half its turn in a step comes out one ulp apart in the two, and so does its
// pose after the step. Bullet's own compiled code must take the engine's sine.
TEST(FloatFunctionsTest, BulletIntegratesABodyWithTheEngineFunctions) {
  EXPECT_EQ(Bits(eng::Sin(FromBits(0x3dce9d18))), 0x3dce436au);
  const auto f = [](uint32_t u) { return static_cast<btScalar>(FromBits(u)); };
  btSphereShape shape(0.5f);
  btRigidBody body(1.0f, nullptr, &shape);
  btTransform start;
  start.setOrigin({f(0xc031276e), f(0x3f6e0a4e), f(0x42e65089)});
  start.setBasis(btMatrix3x3(f(0x3f7add36), f(0x3ccdb5fd), f(0xbe4a75c3), f(0x3cae9153),
                             f(0x3f791fe7), f(0x3e6ab6cb), f(0x3e4aea9f), f(0xbe6a51cb),
                             f(0x3f73fd5a)));
  body.setWorldTransform(start);
  body.setAngularVelocity({f(0xc06a40d9), f(0xc115e6cc), f(0x3f476100)});
  btTransform next;
  body.predictIntegratedTransform(0.02f, next);
  const uint32_t expected[3][3] = {{0x3f6ced7f, 0x3d7196b0, 0xbebf8de9},
                                   {0x3d6a685e, 0x3f74660a, 0x3e958aba},
                                   {0x3ebfb195, 0xbe955cfc, 0x3f615397}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(Bits(next.getBasis()[r][c]), expected[r][c]) << "row " << r << ", column " << c;
}
