/*
 * Checks that a fixed-step clock turns uneven frame times into the right number of steps. Each
 * simulated frame adds its elapsed time with Advance, then calls TakeStep until it returns false;
 * time short of a step carries over to the next frame.
 */
#include "engine/core/FixedStepClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using eng::FixedStepClock;
using std::chrono::milliseconds;

// Plays frames that each began `elapsed` after the last; the steps each frame took.
std::vector<int> StepsPerFrame(FixedStepClock& clock, const std::vector<milliseconds>& frames) {
  std::vector<int> steps;
  for (milliseconds elapsed : frames) {
    clock.Advance(elapsed);
    int n = 0;
    while (clock.TakeStep()) ++n;
    steps.push_back(n);
  }
  return steps;
}

TEST(FixedStepClockTest, EachFrameTakesTheStepsTheWallClockMadeDue) {
  struct Case {
    const char* what;
    std::vector<milliseconds> frames;
    std::vector<int> steps;
  };
  const std::vector<Case> cases = {
      {"the first frame steps at once", {milliseconds(0)}, {1}},
      {"frames on time take one step each",
       {milliseconds(0), milliseconds(10), milliseconds(10)},
       {1, 1, 1}},
      {"a frame that drew for three steps' time takes three",
       {milliseconds(0), milliseconds(30)},
       {1, 3}},
      {"frames faster than the steps wait their turn",
       {milliseconds(0), milliseconds(4), milliseconds(4), milliseconds(4)},
       {1, 0, 0, 1}},
      {"what is left over counts towards the next frame",
       {milliseconds(0), milliseconds(15), milliseconds(15)},
       {1, 1, 2}},
      {"a long stall is caught up on only as far as the cap",
       {milliseconds(0), milliseconds(2000), milliseconds(10)},
       {1, 5, 1}},
  };
  for (const Case& c : cases) {
    // A new clock for each case keeps leftovers apart. With 10 ms steps, two 15 ms frames give one
    // step with 5 ms left, then two from 20 ms. After the 2000 ms stall the cap of 5 applies and
    // the excess is dropped, so the next frame takes just one.
    FixedStepClock clock(milliseconds(10), 5);
    EXPECT_EQ(StepsPerFrame(clock, c.frames), c.steps) << c.what;
  }
}

TEST(FixedStepClockTest, AMachineDrawingSlowerThanTheStepRateKeepsTheGameAtFullSpeed) {
  // Sixty steps a second drawn at 45 frames a second for ten seconds.
  FixedStepClock clock(std::chrono::microseconds(16667), 5);
  long steps = 0;
  for (int frame = 0; frame < 450; ++frame) {
    clock.Advance(std::chrono::microseconds(frame == 0 ? 0 : 22222));
    while (clock.TakeStep()) ++steps;
  }
  // The 449 timed frames add up to about 9.98 s, which is 598 whole steps, plus the immediate
  // first one: 599, hence the tolerance of 1.
  EXPECT_NEAR(steps, 600, 1);
}

TEST(FixedStepClockTest, TheWaitForTheNextStepShrinksAsWallTimePasses) {
  FixedStepClock clock(milliseconds(10), 5);
  ASSERT_TRUE(clock.TakeStep());
  EXPECT_EQ(clock.UntilNextStep(), milliseconds(10));
  clock.Advance(milliseconds(4));
  EXPECT_EQ(clock.UntilNextStep(), milliseconds(6));
  clock.Advance(milliseconds(9));
  // 13 ms have now passed since the step, so the next is overdue and the wait is no longer
  // positive.
  EXPECT_LE(clock.UntilNextStep().count(), 0);
}

}  // namespace
