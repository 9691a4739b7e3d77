/*
 * Steps a scene in frames of a sixteenth of a second and compares tweened values with figures
 * worked out by hand. Float tweens the fixture's value to an end over a duration, while the DO
 * functions drive a transform; Run and Step advance the scene, and most values are read between
 * frames. Run times are multiples of the step, which floats hold exactly, so ends can be compared
 * with EXPECT_EQ. Handles are often kept past the end of their tweens to check that they go dead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/tween/KeyframePath.h"

namespace {

using eng::Color;
using eng::Ease;
using eng::LoopType;
using eng::Tween;
using eng::Vec3;
using tween_test::ExpectVec;
using tween_test::TweenTest;

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheEndIsExact) {
  Float(1.0f, 1.0f);
  Run(0.5f);
  // Out-quad is 1 - (1 - t)^2, so half the time gives 1 - 0.25 = 0.75.
  EXPECT_NEAR(value, 0.75f, 1e-5f);
  Run(0.5f);
  EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, CustomCurve) {
  Float(1.0f, 1.0f).SetEase([](float t) { return t * t * t; });
  Run(0.5f);
  EXPECT_NEAR(value, 0.125f, 1e-5f);
}

TEST_F(TweenTest, UpdateAndCompleteCounts) {
  int updates = 0, completes = 0;
  Tween t = Float(1.0f, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completes; });
  Run(2.0f);
  // The run lasts 32 frames, but the one-second tween ends after 16 and is not updated again.
  EXPECT_EQ(updates, 16);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
  // A handle outlives its tween harmlessly.
  t.Kill(true);
  t.SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, DelayHoldsTheValueAndStartsFromWhereTheTargetIsThen) {
  int updates = 0;
  // The start value is read when the delay ends, not when the tween is built: value is 1 by then,
  // so half way to 2 is 1.5.
  Float(2.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear).OnUpdate([&] { ++updates; });
  Run(0.25f);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(updates, 0);
  value = 1.0f;  // moved by something else while the tween waits
  Run(0.25f);
  EXPECT_EQ(value, 1.0f);
  Run(0.5f);
  EXPECT_NEAR(value, 1.5f, 1e-5f);
  Run(0.5f);
  EXPECT_EQ(value, 2.0f);
  EXPECT_EQ(updates, 17);  // from the end of the delay, both ends included
}

TEST_F(TweenTest, TweenBuiltDuringAFrameStartsCountingAtTheNextFrame) {
  Tween second;
  // The callback runs inside the step that ends the first tween. The new tween must not be
  // advanced in that same step, or it would lose a frame of its duration.
  Float(1.0f, kStep).OnComplete([&] { second = Float(0.0f, 1.0f); });
  Step();
  ASSERT_TRUE(second.IsActive());
  EXPECT_EQ(second.Elapsed(), 0.0f);
  Step();
  EXPECT_EQ(second.Elapsed(), kStep);
}

// One run of a one-second linear tween from 0 to 1: `at` is the time run in seconds, and loops of
// -1 means endless.
struct LoopCase {
  int loops;
  LoopType type;
  float at;
  float expected;
};

class TweenLoops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, ValueAtTime) {
  const LoopCase c = GetParam();
  Float(1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
  Run(c.at);
  EXPECT_NEAR(value, c.expected, 1e-5f) << "at " << c.at;
}

// With one-second passes, the whole part of the time picks the pass and the rest is the place in
// it. Endless yoyo at 11.25 is in pass 11, counted from 0; odd passes run backwards, giving 1 -
// 0.25 = 0.75. Times past the last pass hold the final value, which is 1 for Restart and 0 for a
// yoyo with an even number of passes.
INSTANTIATE_TEST_SUITE_P(
    Passes, TweenLoops,
    ::testing::Values(LoopCase{2, LoopType::Yoyo, 0.5f, 0.5f},
                      LoopCase{2, LoopType::Yoyo, 1.25f, 0.75f},  // on the way back
                      LoopCase{2, LoopType::Yoyo, 3.0f, 0.0f},    // there and back: ends home
                      LoopCase{4, LoopType::Yoyo, 2.25f, 0.25f},
                      LoopCase{3, LoopType::Restart, 2.25f, 0.25f},
                      LoopCase{3, LoopType::Restart, 5.0f, 1.0f},
                      LoopCase{-1, LoopType::Yoyo, 11.25f, 0.75f},
                      LoopCase{-1, LoopType::Restart, 100.5f, 0.5f}));

TEST_F(TweenTest, YoyoPlaysTheEaseBackwards) {
  Float(1.0f, 1.0f).SetLoops(2, LoopType::Yoyo);
  Run(1.25f);
  // Restarting the ease for the way back would give 1 - 0.4375 = 0.5625 here instead of 0.9375.
  EXPECT_NEAR(value, 1.0f - 0.0625f, 1e-5f);  // out-quad at 0.75 of the way
}

TEST_F(TweenTest, EndlessTweenNeverCompletes) {
  int completes = 0;
  Tween t = Float(1.0f, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
  Run(30.0f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(std::isinf(t.Duration(true)));
}

TEST_F(TweenTest, KillWithoutCompleteLeavesTheValue) {
  int completes = 0;
  Tween t = Float(1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  Run(0.5f);
  t.Kill();
  Run(1.0f);
  EXPECT_NEAR(value, 0.5f, 1e-5f);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  int completes = 0;
  // After one step the tween is still in its five-second delay, yet Kill(true) must set the end
  // value and complete it once.
  Tween t = Float(3.0f, 1.0f).SetDelay(5.0f).OnComplete([&] { ++completes; });
  Step();
  t.Kill(true);
  EXPECT_EQ(value, 3.0f);
  EXPECT_EQ(completes, 1);
  t.Kill(true);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, KillFromItsOwnCallback) {
  int updates = 0;
  // The handle is declared before the tween is built so that the callback can capture it by
  // reference. Killing with completion from inside an update must not run the update callback
  // again, so the count stays at 3.
  Tween t;
  t = Float(1.0f, 1.0f).OnUpdate([&] {
    if (++updates == 3) t.Kill(true);
  });
  Run(1.0f);
  EXPECT_EQ(updates, 3);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, OldHandleDoesNotReachATweenInItsReusedSlot) {
  Tween first = Float(1.0f, kStep);
  // The first tween lasts one step and is gone after two, which frees its slot for the next. The
  // old handle must then not match the new tween, or Kill would stop the wrong one.
  Step(2);
  Tween second = Float(5.0f, 1.0f);
  first.Kill();
  EXPECT_FALSE(first.IsActive());
  EXPECT_TRUE(second.IsActive());
}

TEST_F(TweenTest, TimeScaleAndUnscaledTime) {
  scene.time().timeScale = 0.5f;
  float real = 0;
  // SetUpdate(true) makes this tween follow unscaled time, so it finishes in the one second run
  // while the scaled tween below gets half a second.
  eng::To([&] { return real; }, [&](float v) { real = v; }, 1.0f, 1.0f)
      .SetEase(Ease::Linear)
      .SetUpdate(true);
  Float(1.0f, 1.0f).SetEase(Ease::Linear);
  Run(1.0f);
  EXPECT_NEAR(value, 0.5f, 1e-5f);
  EXPECT_EQ(real, 1.0f);
}

TEST_F(TweenTest, PauseHoldsTheTween) {
  Tween t = Float(1.0f, 1.0f).SetEase(Ease::Linear);
  Run(0.25f);
  t.Pause();
  Run(1.0f);
  EXPECT_NEAR(value, 0.25f, 1e-5f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  // The paused second does not count: 0.25 before it and 0.75 after it make up the full duration.
  Run(0.75f);
  EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, VectorColourAndAlpha) {
  Vec3 v(0);
  Color c(1, 0.5f, 0.25f, 0);
  Color tinted(0, 0, 0, 1);
  eng::To([&] { return v; }, [&](Vec3 x) { v = x; }, Vec3(2, 4, -6), 1.0f).SetEase(Ease::Linear);
  // ToAlpha moves the alpha alone, so the other channels keep their starting values; the Color
  // overload below blends all four.
  eng::ToAlpha([&] { return c; }, [&](Color x) { c = x; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  eng::To([&] { return tinted; }, [&](Color x) { tinted = x; }, Color(1, 1, 1, 0), 1.0f)
      .SetEase(Ease::Linear);
  Run(0.5f);
  ExpectVec(v, {1, 2, -3});
  EXPECT_EQ(c, Color(1, 0.5f, 0.25f, 0.5f));
  EXPECT_EQ(tinted, Color(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST_F(TweenTest, WorldAndLocalPositionScaleAndRelative) {
  eng::Transform& parent = NewTransform("Parent");
  parent.SetPosition({10, 0, 0});
  eng::Transform& child = scene.CreateObject("Child", &parent)->transform();
  eng::Transform& other = NewTransform("Other");
  other.SetPosition({2, 0, 0});
  // The end is in world space: with the parent at x = 10, world (10, 4, 0) is local (0, 4, 0).
  eng::DOMove(child, {10, 4, 0}, 1.0f);
  eng::DOScale(other, 3.0f, 1.0f).SetEase(Ease::Linear);
  // SetRelative adds the end to the start, so (2, 0, 0) and (1, 0, 0) give (3, 0, 0).
  eng::DOLocalMove(other, {1, 0, 0}, 1.0f).SetRelative();
  Run(0.5f);
  ExpectVec(other.localScale(), {2, 2, 2});
  Run(0.5f);
  ExpectVec(child.position(), {10, 4, 0});
  ExpectVec(child.localPosition(), {0, 4, 0});
  ExpectVec(other.localScale(), {3, 3, 3});
  ExpectVec(other.localPosition(), {3, 0, 0});
}

// Forward axis of the rotation about Y at `degrees`.
Vec3 Heading(float degrees) {
  // Zero degrees faces +Z and 90 degrees faces +X.
  const float r = glm::radians(degrees);
  return {std::sin(r), 0, std::cos(r)};
}

TEST_F(TweenTest, FastRotationTakesTheShortWayThroughZero) {
  eng::Transform& t = NewTransform();
  t.SetLocalEulerAngles({0, 350, 0});
  // The short way from 350 to 10 is 20 degrees through 360, so a quarter of the time reaches 355.
  // Blending the raw angles would go back through 180.
  eng::DOLocalRotate(t, {0, 10, 0}, 1.0f).SetEase(Ease::Linear);
  Run(0.25f);
  ExpectVec(t.localRotation() * eng::kForward, Heading(355));
  Run(0.25f);
  ExpectVec(t.localRotation() * eng::kForward, Heading(0));
  for (int i = 0; i < 8; ++i) {
    Step();
    // The heading stays within 10 degrees of +Z, whose cosine is about 0.985, just above this
    // bound.
    EXPECT_GT((t.localRotation() * eng::kForward).z, 0.98f);  // never swings the long way
  }
  ExpectVec(t.localRotation() * eng::kForward, Heading(10));
}

TEST_F(TweenTest, FullTurnsGoBeyond360) {
  eng::Transform& spun = NewTransform("Spun");
  eng::Transform& fast = NewTransform("Fast");
  // FastBeyond360 keeps the angle as given, so a quarter of the time is 90 degrees about Z and
  // turns right into up. The default mode below finds no difference between 0 and 360.
  eng::DOLocalRotate(spun, {0, 0, 360}, 1.0f, eng::RotateMode::FastBeyond360).SetEase(Ease::Linear);
  eng::DOLocalRotate(fast, {0, 0, 360}, 1.0f).SetEase(Ease::Linear);
  Run(0.25f);
  ExpectVec(spun.localRotation() * eng::kRight, {0, 1, 0});
  Run(0.25f);
  ExpectVec(spun.localRotation() * eng::kRight, {-1, 0, 0});
  ExpectVec(fast.localRotation() * eng::kRight, {1, 0, 0});  // 360 is where it already is
  Run(0.5f);
  ExpectVec(spun.localRotation() * eng::kRight, {1, 0, 0});
}

TEST_F(TweenTest, WorldFullTurnOf540EndsHalfWayRound) {
  eng::Transform& t = NewTransform();
  eng::DORotate(t, {0, 540, 0}, 1.0f, eng::RotateMode::FastBeyond360).SetEase(Ease::Linear);
  Run(0.5f);
  // Half of 540 is 270; the end, 540 - 360, faces 180.
  ExpectVec(t.rotation() * eng::kForward, Heading(270));
  Run(0.5f);
  ExpectVec(t.rotation() * eng::kForward, Heading(180));
}

TEST_F(TweenTest, PunchSwingsOutBackAndHome) {
  eng::Transform& springy = NewTransform("Springy");
  eng::Transform& stiff = NewTransform("Stiff");
  // Eight swings over one second, one every 0.125 s, each smaller than the last.
  eng::DOPunchScale(springy, Vec3(0.5f), 1.0f, 8, 1.0f).SetEase(Ease::Linear);
  // Elasticity of 0 keeps the swings on the outward side, while 1 above lets them pass the start
  // by their full strength.
  eng::DOPunchScale(stiff, Vec3(0.5f), 1.0f, 8, 0.0f).SetEase(Ease::Linear);
  float lowest = 1.0f;
  for (int frame = 1; frame <= 16; ++frame) {
    Step();
    lowest = std::min(lowest, stiff.localScale().x);
    if (frame == 1) ExpectVec(springy.localScale(), Vec3(1.25f));  // half way out, eased
    if (frame == 2) ExpectVec(springy.localScale(), Vec3(1.5f));
    // Frame 4 is 0.25 s, the end of the second swing: it goes the other way at six sevenths of the
    // strength, to about 0.571.
    if (frame == 4) ExpectVec(springy.localScale(), Vec3(1.0f - 0.5f * 6 / 7));
  }
  EXPECT_GE(lowest, 1.0f - 1e-5f);  // without elasticity it never goes past the start
  EXPECT_EQ(springy.localScale(), Vec3(1));
  EXPECT_EQ(stiff.localScale(), Vec3(1));
}

class TweenShake : public TweenTest {
 protected:
  // Sixteen steps cover the whole one-second shake, so the last sample is the resting place. A new
  // transform is needed for each call, as samples are local positions and are compared directly.
  std::vector<Vec3> Samples(eng::Transform& t, uint64_t seed) {
    eng::DOShakePosition(t, 1.0f, Vec3(1, 2, 0.5f), {.seed = seed}).SetEase(Ease::Linear);
    std::vector<Vec3> samples;
    for (int i = 0; i < 16; ++i) {
      Step();
      samples.push_back(t.localPosition());
    }
    return samples;
  }
};

TEST_F(TweenShake, SameSeedSamePathWithinStrength) {
  const auto a = Samples(NewTransform("A"), 7);
  const auto b = Samples(NewTransform("B"), 7);
  const auto c = Samples(NewTransform("C"), 8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  for (const Vec3& p : a) {
    EXPECT_LE(std::abs(p.x), 1.0f + 1e-5f);
    EXPECT_LE(std::abs(p.y), 2.0f + 1e-5f);
    EXPECT_LE(std::abs(p.z), 0.5f + 1e-5f);
  }
  EXPECT_EQ(a.back(), Vec3(0));
  // Guards against a shake that never moves, which would pass the limits above.
  EXPECT_GT(glm::length(a[2]), 0.0f);
}

TEST_F(TweenShake, FadesOutAndWithoutRandomnessSwingsStraightBack) {
  const auto path = eng::KeyframePath::Shake(Vec3(1), 1.0f, 10, 0.0f, true, 3);
  const auto& p = path.points();
  ASSERT_EQ(p.size(), 11u);
  // Ten swings give eleven points. The loop leaves out the first and the last, because a point at
  // rest has no direction to normalise.
  for (size_t i = 2; i < 10; ++i) {
    EXPECT_LT(glm::length(p[i]), glm::length(p[i - 1]));
    EXPECT_LT(glm::dot(glm::normalize(p[i]), glm::normalize(p[i - 1])), -0.999f);
  }
}

TEST_F(TweenShake, WithoutASeedTheSceneSeedDecides) {
  tweens().SetSeed(42);
  const auto a = Samples(NewTransform("A"), tweens().NextSeed());
  // Setting the seed again restarts the series of seeds, so the shake below, given none, takes the
  // same one that NextSeed returned above.
  tweens().SetSeed(42);
  eng::Transform& b = NewTransform("B");
  eng::DOShakePosition(b, 1.0f, Vec3(1, 2, 0.5f)).SetEase(Ease::Linear);
  Step();
  EXPECT_EQ(b.localPosition(), a[0]);
}

struct JumpCase {
  Vec3 end;
  int jumps;
  float at;
  Vec3 expected;
};

class TweenJump : public TweenTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(TweenJump, ParabolaOverTheStraightWay) {
  const JumpCase c = GetParam();
  eng::Transform& t = NewTransform();
  // Each hop adds 4 * 2 * u * (1 - u) to the straight line, u being the part of that hop done. One
  // hop at 0.25 rises 1.5; with two hops, 0.25 is the middle of the first and rises 2. Towards an
  // end at height 4, the middle is 2 + 2 = 4.
  eng::DOJump(t, c.end, 2.0f, c.jumps, 1.0f).SetEase(Ease::Linear);
  Run(c.at);
  ExpectVec(t.position(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, TweenJump,
    ::testing::Values(JumpCase{{10, 0, 0}, 1, 0.5f, {5, 2, 0}},  // apex
                      JumpCase{{10, 0, 0}, 1, 0.25f, {2.5f, 1.5f, 0}},
                      JumpCase{{10, 0, 0}, 1, 1.0f, {10, 0, 0}},
                      JumpCase{{0, 4, 8}, 1, 0.5f, {0, 4, 4}},  // rises onto a higher end
                      JumpCase{{8, 0, 0}, 2, 0.25f, {2, 2, 0}},
                      JumpCase{{8, 0, 0}, 2, 0.5f, {4, 0, 0}}));  // lands between hops

TEST_F(TweenTest, DestroyedTargetKillsItsTweensSilently) {
  int completes = 0;
  eng::GameObject* go = scene.CreateObject("Doomed");
  Tween move = eng::DOMove(go->transform(), {5, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
  Tween shake = eng::DOShakeScale(go->transform(), 1.0f, Vec3(0.5f));
  Run(0.25f);
  scene.Destroy(go);
  // Destroy takes effect by the next step, so the handle is checked after it; DestroyImmediate
  // below must end the tween before it returns.
  Step();
  EXPECT_FALSE(move.IsActive());
  eng::GameObject* other = scene.CreateObject("Other");
  Tween spin = eng::DOScale(other->transform(), 2.0f, 1.0f).OnComplete([&] { ++completes; });
  scene.DestroyImmediate(other);
  EXPECT_FALSE(spin.IsActive());
  Run(2.0f);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(tweens().ActiveCount(), 0u);
  // The shake's transform is gone by now, so completing through the old handle must not write to
  // it.
  shake.Kill(true);
}

TEST_F(TweenTest, LinkedGetterTweenDiesWithItsObject) {
  eng::GameObject* owner = scene.CreateObject("Owner");
  // A getter and setter tween names no object of its own, so SetLink ties its life to one.
  Tween t = Float(1.0f, 1.0f).SetLink(*owner);
  Run(0.25f);
  const float before = value;
  scene.DestroyImmediate(owner);
  Run(0.25f);
  EXPECT_EQ(value, before);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillTweensOfATarget) {
  eng::Transform& a = NewTransform("A");
  eng::Transform& b = NewTransform("B");
  eng::DOMove(a, {1, 0, 0}, 1.0f);
  eng::DOScale(a, 2.0f, 1.0f);
  Tween onB = eng::DOMove(b, {1, 0, 0}, 1.0f);
  Run(0.25f);
  // Passing true completes both of the target's tweens, so they land on their ends after a quarter
  // of the time; the later call without it leaves the position where it was.
  EXPECT_EQ(eng::KillTweensOf(a, true), 2);
  ExpectVec(a.position(), {1, 0, 0});
  ExpectVec(a.localScale(), {2, 2, 2});
  EXPECT_TRUE(onB.IsActive());
  eng::DOMove(a, {-1, 0, 0}, 1.0f);
  Run(0.25f);
  EXPECT_EQ(eng::KillTweensOf(a), 1);
  const Vec3 held = a.position();
  Run(1.0f);
  EXPECT_EQ(a.position(), held);
}

}  // namespace
