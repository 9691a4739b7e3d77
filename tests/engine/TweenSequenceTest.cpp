/*
 * Checks that a tween sequence puts tweens, gaps and callbacks on one timeline and plays them at
 * the right times, whether forwards, looped, backwards, nested or cut short. The tests build a
 * sequence, advance the scene with Run, Step or Frame, and compare the fixture's shared value,
 * transforms and callback records with positions worked out by hand. A sequence has to be put
 * together before it starts playing, because a tween appended later is not taken in. Callback
 * times are kept as text, so one comparison covers both order and time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/core/GameObject.h"

namespace {

using eng::Ease;
using eng::LoopType;
using eng::Tween;
using eng::TweenSequence;
using eng::Vec3;
using tween_test::ExpectVec;
using tween_test::TweenTest;

class TweenSequenceTest : public TweenTest {
 protected:
  // The default ease is not linear, so it is replaced here; expected values are then plain
  // proportions of the elapsed time.
  eng::Tween Linear(float end, float duration) {
    return Float(end, duration).SetEase(Ease::Linear);
  }
  // Records the game time at which a callback runs.
  std::function<void()> Mark(std::string name) {
    // The name is copied, as the callback runs long after Mark returns. Both this and At format
    // the time with std::to_string, so the strings can be compared exactly.
    return [this, name] { marks.push_back(name + "@" + std::to_string(scene.time().time)); };
  }
  static std::string At(const std::string& name, double t) {
    return name + "@" + std::to_string(t);
  }
  std::vector<std::string> marks;
};

TEST_F(TweenSequenceTest, AppendJoinInsertIntervalAndCallbacksKeepTheirTimes) {
  eng::Transform& t = NewTransform();
  TweenSequence s = eng::NewTweenSequence();
  s.Append(Linear(1.0f, 1.0f))
      .Append(Linear(3.0f, 1.0f))  // starts where the first one ended
      .Join(eng::DOScale(t, 2.0f, 0.5f).SetEase(Ease::Linear))
      .InsertCallback(0.25f, Mark("inserted"))
      .AppendInterval(0.5f)
      .AppendCallback(Mark("appended"))
      .Insert(0.5f, eng::DOMove(t, {0, 0, 4}, 0.25f).SetEase(Ease::Linear))
      .OnComplete(Mark("complete"));
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

  Run(0.75f);
  EXPECT_NEAR(value, 0.75f, 1e-5f);
  ExpectVec(t.position(), {0, 0, 4});
  EXPECT_EQ(t.localScale(), Vec3(1));  // the joined scale has not started yet
  Run(0.5f);
  // At 1.25 s the second tween is a quarter done, 1 + 2 * 0.25 = 1.5, and the half-second scale is
  // half done.
  EXPECT_NEAR(value, 1.5f, 1e-5f);
  ExpectVec(t.localScale(), Vec3(1.5f));
  Run(0.75f);
  EXPECT_EQ(value, 3.0f);
  ExpectVec(t.localScale(), Vec3(2));
  EXPECT_EQ(marks, std::vector<std::string>{At("inserted", 0.25)});
  Run(1.0f);
  EXPECT_EQ(marks, (std::vector<std::string>{At("inserted", 0.25), At("appended", 2.5),
                                             At("complete", 2.5)}));
  EXPECT_FALSE(s.IsActive());
}

// A joined tween's delay counts from the start of the tween it joins. The root scale takes 0.25 s
// of delay and 0.25 s of growth, so the first punch runs from 0.5 to 0.75 s and the second from
// 0.625 to 0.875 s. The checks fall at 0.25, 0.5625, 0.6875 and 0.9375 s.
TEST_F(TweenSequenceTest, JoinedTweenWithADelayStartsAfterTheOneItJoins) {
  eng::Transform& root = NewTransform("Root");
  eng::Transform& first = NewTransform("First");
  eng::Transform& second = NewTransform("Second");
  root.SetLocalScale(Vec3(0.8f));
  // The rank row: grow back after a delay, then punches one after the other.
  TweenSequence s = eng::NewTweenSequence();
  s.Append(eng::DOScale(root, 1.0f, 0.25f).SetDelay(0.25f))
      .Append(eng::DOPunchScale(first, Vec3(0.3f), 0.25f, 10, 1))
      .Join(eng::DOPunchScale(second, Vec3(0.3f), 0.25f, 10, 1).SetDelay(0.125f));
  EXPECT_FLOAT_EQ(s.Duration(), 0.875f);
  Run(0.25f);
  ExpectVec(root.localScale(), Vec3(0.8f));
  Run(0.3125f);
  EXPECT_EQ(root.localScale(), Vec3(1));
  EXPECT_NE(first.localScale(), Vec3(1));
  EXPECT_EQ(second.localScale(), Vec3(1));
  Run(0.125f);
  EXPECT_NE(second.localScale(), Vec3(1));
  Run(0.25f);
  EXPECT_EQ(second.localScale(), Vec3(1));
}

// The jump must read its start after the zero-length move has been applied, although both fall on
// the same instant. Half way through the jump the straight line from -400 to 0 is at -200 and the
// arc adds its full 350, while z is half way from 5 to 15.
TEST_F(TweenSequenceTest, ZeroLengthMoveThenJumpFromThere) {
  eng::Transform& chest = NewTransform("Chest");
  int landed = 0;
  TweenSequence s = eng::NewTweenSequence();
  s.AppendInterval(0.5f)
      .Append(eng::DOMove(chest, {0, -400, 5}, 0))
      .Append(eng::DOJump(chest, {0, 0, 15}, 350, 1, 1.0f).SetEase(Ease::Linear))
      .AppendCallback([&] { ++landed; });
  Run(0.5f);
  ExpectVec(chest.position(), {0, -400, 5});
  Run(0.5f);
  ExpectVec(chest.position(), {0, -200 + 350, 10}, 1e-3f);
  Run(0.5f);
  ExpectVec(chest.position(), {0, 0, 15});
  EXPECT_EQ(landed, 1);
}

TEST_F(TweenSequenceTest, RestartLoopsRewindToTheFirstStart) {
  int calls = 0;
  TweenSequence s = eng::NewTweenSequence();
  s.Append(Linear(1.0f, 1.0f)).Append(Linear(2.0f, 1.0f)).AppendCallback([&] { ++calls; });
  s.SetLoops(2);
  Run(2.5f);
  // One pass lasts 2 s, so this is 0.5 s into the second. Value has to start again from 0, as it
  // did the first time; starting from the 2 it had just reached would give 1.5.
  EXPECT_NEAR(value, 0.5f, 1e-5f);
  EXPECT_EQ(calls, 1);
  Run(1.0f);
  EXPECT_NEAR(value, 1.5f, 1e-5f);
  Run(1.0f);
  EXPECT_EQ(value, 2.0f);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequenceTest, EndlessPulseWithAPause) {
  value = 0.1f;
  // To 0.3, back to where it was, rest, again: the bomb's rim pulse.
  TweenSequence s = eng::NewTweenSequence();
  s.Append(Linear(0.3f, 0.5f)).Append(Linear(0.1f, 0.5f)).AppendInterval(0.5f).SetLoops(-1);
  Run(0.5f);
  EXPECT_NEAR(value, 0.3f, 1e-5f);
  Run(0.75f);
  EXPECT_NEAR(value, 0.1f, 1e-5f);
  // Brings the total to 24.5 s: sixteen whole cycles of 1.5 s plus 0.5 s, which is the peak again.
  // Small errors that grew with each cycle would show here.
  Run(0.75f + 15 * 1.5f);
  EXPECT_NEAR(value, 0.3f, 1e-5f);
  EXPECT_TRUE(s.IsActive());
}

// Three passes of 2 s. At 3.5 s the backward pass is at position 0.5. The callback at 1.5 s runs
// on the two forward passes and is skipped on the way back, hence two calls after 6 s.
TEST_F(TweenSequenceTest, YoyoSequencePlaysBackwardsWithoutCallbacks) {
  int calls = 0;
  TweenSequence s = eng::NewTweenSequence();
  s.Append(Linear(1.0f, 1.0f)).Append(Linear(3.0f, 1.0f)).InsertCallback(1.5f, [&] { ++calls; });
  s.SetLoops(3, LoopType::Yoyo);
  Run(2.5f);
  EXPECT_NEAR(value, 2.0f, 1e-5f);  // half way back through the second tween
  Run(1.0f);
  EXPECT_NEAR(value, 0.5f, 1e-5f);
  Run(2.5f);
  EXPECT_EQ(value, 3.0f);
  EXPECT_EQ(calls, 2);
}

// The parts last 0.2 s together, so a single frame of 0.25 s crosses the whole sequence. Callbacks
// of the parts, of the timeline and of the sequence itself must still come in timeline order.
TEST_F(TweenSequenceTest, OneLongFrameRunsEverythingInOrder) {
  std::vector<int> order;
  TweenSequence s = eng::NewTweenSequence();
  s.AppendCallback([&] { order.push_back(1); })
      .Append(Linear(1.0f, 0.1f).OnComplete([&] { order.push_back(2); }))
      .AppendCallback([&] { order.push_back(3); })
      .Append(Linear(2.0f, 0.1f).OnComplete([&] { order.push_back(4); }))
      .OnComplete([&] { order.push_back(5); });
  scene.Frame(0.25f);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(value, 2.0f);
}

TEST_F(TweenSequenceTest, KillStopsEverythingAndCompleteFinishesIt) {
  int calls = 0, completes = 0;
  auto build = [&] {
    TweenSequence s = eng::NewTweenSequence();
    s.Append(Linear(1.0f, 1.0f))
        .AppendCallback([&] { ++calls; })
        .Append(Linear(4.0f, 1.0f))
        .OnComplete([&] { ++completes; });
    return s;
  };
  TweenSequence stopped = build();
  Run(0.5f);
  stopped.Kill();
  Run(2.0f);
  EXPECT_NEAR(value, 0.5f, 1e-5f);
  EXPECT_EQ(calls + completes, 0);

  // Both sequences drive the same value, so it goes back to 0 before the second is built.
  value = 0;
  TweenSequence finished = build();
  Run(0.5f);
  // Kill(true) plays out what is left: the callback that was not yet due runs, the second tween
  // reaches its end and OnComplete follows, once each.
  finished.Kill(true);
  EXPECT_EQ(value, 4.0f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenSequenceTest, NestedTweensBelongToTheSequence) {
  Tween inner = Linear(1.0f, 1.0f);
  TweenSequence s = eng::NewTweenSequence();
  s.AppendInterval(1.0f).Append(inner);
  // Once appended, the inner tween no longer counts as active by itself; only the sequence does.
  EXPECT_EQ(tweens().ActiveCount(), 1u);
  Run(0.5f);
  EXPECT_EQ(value, 0.0f);  // waits for its place instead of playing on its own
  TweenSequence other = eng::NewTweenSequence();
  other.Append(inner);  // already taken
  EXPECT_EQ(other.Duration(), 0.0f);
  float late = 0;
  // Too late: the sequence is playing, so this tween plays on its own.
  s.Append(eng::To([&] { return late; }, [&](float v) { late = v; }, 5.0f, 1.0f));
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
  // Adding a sequence to itself must not disturb it: at 1.5 s the inner tween is still exactly
  // half done.
  s.Append(s);
  Run(1.0f);
  EXPECT_NEAR(value, 0.5f, 1e-5f);
  EXPECT_EQ(late, 5.0f);
}

TEST_F(TweenSequenceTest, SequenceInsideASequenceAndPrependInterval) {
  TweenSequence inner = eng::NewTweenSequence();
  inner.Append(Linear(1.0f, 0.5f)).AppendCallback(Mark("inner"));
  TweenSequence outer = eng::NewTweenSequence();
  // The interval is added last but pushes back what is already placed: the inner sequence moves to
  // 0.25 to 0.75 s and the last tween to 0.75 to 1.25 s.
  outer.Append(inner).Append(Linear(2.0f, 0.5f)).PrependInterval(0.25f);
  EXPECT_FLOAT_EQ(outer.Duration(), 1.25f);
  Run(0.5f);
  EXPECT_NEAR(value, 0.5f, 1e-5f);
  Run(0.75f);
  EXPECT_EQ(value, 2.0f);
  EXPECT_EQ(marks, std::vector<std::string>{At("inner", 0.75)});
}

// A sequence keeps its length between frames; whatever changes the timing of a part
// after it was placed (its delay, its loops, a part added to an inner sequence that
// has not started) must reach every sequence it lies in, or the end callback fires
// at the old time.
TEST_F(TweenSequenceTest, ChangesToPlacedPartsMoveTheEndOfEverySequenceHoldingThem) {
  // The change is made after the part sits two sequences deep; end is the outer length it must
  // lead to.
  struct Case {
    const char* name;
    std::function<void(Tween& part, TweenSequence& inner)> change;
    float end;
  };
  // Starting from a part of 0.5 s: three loops give 1.5, a delay of 0.5 gives 1.0, an extra 0.75
  // gives 1.25 and a leading interval of 0.25 gives 0.75.
  const std::vector<Case> cases{
      {"loops", [](Tween& part, TweenSequence&) { part.SetLoops(3); }, 1.5f},
      {"delay", [](Tween& part, TweenSequence&) { part.SetDelay(0.5f); }, 1.0f},
      {"appended to the inner sequence",
       [this](Tween&, TweenSequence& inner) { inner.Append(Linear(4.0f, 0.75f)); }, 1.25f},
      {"interval put before the inner sequence's parts",
       [](Tween&, TweenSequence& inner) { inner.PrependInterval(0.25f); }, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    marks.clear();
    Tween part = Linear(1.0f, 0.5f);
    TweenSequence inner = eng::NewTweenSequence();
    inner.Append(part);
    TweenSequence outer = eng::NewTweenSequence();
    outer.Append(inner).OnComplete(Mark("end"));
    EXPECT_FLOAT_EQ(outer.Duration(), 0.5f);
    c.change(part, inner);
    EXPECT_FLOAT_EQ(outer.Duration(), c.end);
    // Stops one step short of the new end, so a callback at the old time of 0.5 s is caught, and
    // the next step must fire it.
    Run(c.end - kStep);
    EXPECT_TRUE(marks.empty());
    Step();
    EXPECT_EQ(marks.size(), 1u);
  }
}

// The outer pass lasts 1 s, so 1.25 s lies at position 0.75 on the way back, the same place as
// 0.75 s on the way out. The inner sequence has to undo its second tween before its first to get
// back to 0.
TEST_F(TweenSequenceTest, InnerSequenceRunsBackOnAnOuterYoyo) {
  TweenSequence inner = eng::NewTweenSequence();
  inner.Append(Linear(1.0f, 0.5f)).Append(Linear(2.0f, 0.5f));
  TweenSequence outer = eng::NewTweenSequence();
  outer.Append(inner).SetLoops(2, LoopType::Yoyo);
  Run(0.75f);
  EXPECT_NEAR(value, 1.5f, 1e-5f);
  Run(0.5f);
  EXPECT_NEAR(value, 1.5f, 1e-5f);  // same point on the way back
  Run(0.5f);
  EXPECT_NEAR(value, 0.5f, 1e-5f);
  Run(0.25f);
  EXPECT_EQ(value, 0.0f);
}

// The object goes away during the first move. Both parts still take up their half seconds, so the
// callback comes at 1.0 s and not early.
TEST_F(TweenSequenceTest, TargetGoneInsideASequenceKeepsTheTiming) {
  eng::GameObject* gem = scene.CreateObject("Gem");
  TweenSequence s = eng::NewTweenSequence();
  s.Append(eng::DOMove(gem->transform(), {1, 0, 0}, 0.5f))
      .Append(eng::DOScale(gem->transform(), 0.0f, 0.5f))
      .AppendCallback(Mark("done"));
  Run(0.25f);
  scene.DestroyImmediate(gem);
  Run(1.0f);
  EXPECT_EQ(marks, std::vector<std::string>{At("done", 1.0)});
}

// Only the move on the transform is killed, which is why the count is 1. The transform stays where
// it was, and the tween after it still starts at 1 s, so value is half way at 1.5 s.
TEST_F(TweenSequenceTest, KillTweensOfReachesIntoSequences) {
  eng::Transform& t = NewTransform();
  TweenSequence s = eng::NewTweenSequence();
  s.Append(eng::DOMove(t, {4, 0, 0}, 1.0f)).Append(Linear(1.0f, 1.0f));
  Run(0.5f);
  EXPECT_EQ(eng::KillTweensOf(t), 1);
  const Vec3 held = t.position();
  Run(1.0f);
  EXPECT_EQ(t.position(), held);
  EXPECT_NEAR(value, 0.5f, 1e-5f);
  EXPECT_TRUE(s.IsActive());
}

}  // namespace
