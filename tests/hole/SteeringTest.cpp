/*
 * Drives sideways steering by queuing requests on veer, stepping frames and reading where
 * moveParent ends up. TranslateA turns a request into a vector added to remainingDelta; frames in
 * play then move part or all of it onto the transform, limited by ground and lane. Tests that set
 * Dampening to -1 get the whole request in one frame, which makes the expected positions exact.
 * The later fixture adds a touch component in front, so pixels become requests on the same path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HoleRig.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/Screen.h"
#include "game/GameManager.h"
#include "hole/GroundControl.h"
#include "hole/Hole.h"
#include "hole/HoleDragInput.h"
#include "hole/VeerManualTranslate.h"

namespace hole_test {
namespace {

class SteeringTest : public HoleRig {
 protected:
  float X() const { return moveParent->transform().position().x; }
};

TEST_F(SteeringTest, RequestsOutsidePlayWaitAndArePlayedOutSmoothlyOnceItStarts) {
  gm->SetState(GameState::READY);
  veer->TranslateA(3);
  Frames(10);
  EXPECT_EQ(X(), 0);
  EXPECT_FLOAT_EQ(veer->remainingDelta.x, 3);
  // Nothing was lost while waiting: the first frame in play moves 3 * (1 - e^(-1/6)), about 0.46,
  // and two seconds leave only a negligible e^-20 of the request.
  gm->SetState(GameState::PLAY);
  Frames(1);
  // The default dampening of 10 plays out 1 - e^(-10 dt) of what is pending each frame.
  EXPECT_NEAR(X(), 3 * (1 - std::exp(-10.0f / 60)), 1e-4f);
  RunFor(2);
  EXPECT_NEAR(X(), 3, 1e-3f);
}

TEST_F(SteeringTest, NegativeDampeningAppliesTheWholeRequestInOneFrame) {
  veer->Dampening = -1;
  veer->TranslateA(2);
  Frames(1);
  EXPECT_FLOAT_EQ(X(), 2);
  EXPECT_EQ(veer->remainingDelta, eng::Vec3(0, 0, 0));
}

// The reachable range is the ground's half width less half the hole. At scale 1 the ground spans
// 10, so a hole of size 2 stops at 5 - 1 = 4. In a lane, the inner limit is the split plus half
// the hole: 2 + 1.5 = 3.5.
TEST_F(SteeringTest, TheHoleStaysOnTheGroundAndInItsLane) {
  struct Case {
    const char* name;
    SplitMode mode;
    float split, holeSize, groundScale, drag, x;
  } cases[] = {
      {"open right edge", SplitMode::NONE, 0, 2, 1, 10, 4},
      {"open left edge", SplitMode::NONE, 0, 2, 1, -10, -4},
      {"left lane near the divider", SplitMode::LEFT, 2, 3, 2, 1, -3.5f},
      {"left lane outer edge", SplitMode::LEFT, 2, 3, 2, -20, -8.5f},
      {"right lane near the divider", SplitMode::RIGHT, 2, 3, 2, -1, 3.5f},
      {"right lane outer edge", SplitMode::RIGHT, 2, 3, 2, 20, 8.5f},
      {"hole as wide as the ground", SplitMode::NONE, 0, 10, 1, 3, 0},
      // Lane narrower than the hole: the lower bound wins only below it.
      {"narrow lane from the middle", SplitMode::LEFT, 3, 4, 1, 0, -5},
      {"narrow lane from far left", SplitMode::LEFT, 3, 4, 1, -20, -3},
  };
  for (const Case& c : cases) {
    // Each case starts from the middle. Undamped steering leaves no remainder behind, so a clamped
    // drag such as -20 can't leak into the next case.
    moveParent->transform().SetPosition({0, 0, 0});
    hole->HoleRescale(0, c.holeSize);
    ground->GenerateMap(c.groundScale);
    gm->splitMode = c.mode;
    gm->splitWidth = c.split;
    veer->Dampening = -1;
    veer->TranslateA(c.drag);
    Frames(1);
    // In the narrow lane the bounds cross: the outer one is -5 + 2 = -3, the inner one -(3 + 2) =
    // -5. From 0 the hole is pulled to -5 even with no drag, while from -20 it is raised to -3.
    EXPECT_FLOAT_EQ(X(), c.x) << c.name;
  }
}

TEST_F(SteeringTest, ADragPastTheEdgeHoldsTheHoleThereWhileItDrains) {
  veer->TranslateA(40);
  Frames(1);
  EXPECT_FLOAT_EQ(X(), 4);
  // The first frame plays out about 6.1 of the 40. Clamping the position to 4 doesn't discard the
  // rest, so about 33.9 is still pending.
  EXPECT_GT(veer->remainingDelta.x, 30);
  // Cancels what is pending and leaves exactly -1, so the hole moves from 4 to 3.
  veer->TranslateA(-veer->remainingDelta.x - 1);
  RunFor(1);
  EXPECT_NEAR(X(), 3, 0.01f);
}

TEST_F(SteeringTest, DeathLockStoresDragsAndStopsSidewaysMotion) {
  veer->SetDeath(true);
  veer->TranslateA(2);
  Frames(5);
  veer->TranslateA(1);
  Frames(5);
  EXPECT_EQ(X(), 0);
  EXPECT_FLOAT_EQ(veer->remainingDelta.x, 3);
  // Preparing the stage again clears the lock.
  veer->SetHole(hole);
  // The stored 2 + 1 survives the unlocking, and undamped steering delivers all 3 in the next
  // frame.
  veer->Dampening = -1;
  Frames(1);
  EXPECT_FLOAT_EQ(X(), 3);
}

TEST_F(SteeringTest, RequestsFollowDirectionScaleMultiplierTimeAndSpace) {
  struct Case {
    const char* name;
    float directionScale, multiplier;
    bool byTime;
    eng::Space space;
    eng::Vec3 expected;
  } cases[] = {
      {"plain", 1, 1, false, eng::Space::World, {1, 0, 0}},
      {"ground widened twice", 2, 1, false, eng::Space::World, {2, 0, 0}},
      {"multiplier", 1, 3, false, eng::Space::World, {3, 0, 0}},
      {"by frame time", 1, 1, true, eng::Space::World, {1.0f / 60, 0, 0}},
      // The moved object is turned a quarter about Y and scaled twice.
      {"own axes", 1, 1, false, eng::Space::Self, {0, 0, -2}},
  };
  // No frame runs in this test, so remainingDelta shows the converted request itself. World
  // requests ignore this rotation and scale; a Self request of (1, 0, 0) is doubled and turned to
  // (0, 0, -2).
  moveParent->transform().SetLocalEulerAngles({0, 90, 0});
  moveParent->transform().SetLocalScale({2, 2, 2});
  for (const Case& c : cases) {
    veer->remainingDelta = {0, 0, 0};
    veer->SetDirectionAScale(c.directionScale);
    veer->Multiplier = c.multiplier;
    veer->ScaleByTime = c.byTime;
    veer->Space = c.space;
    veer->TranslateA(1);
    EXPECT_NEAR(veer->remainingDelta.x, c.expected.x, 1e-5f) << c.name;
    EXPECT_NEAR(veer->remainingDelta.y, c.expected.y, 1e-5f) << c.name;
    EXPECT_NEAR(veer->remainingDelta.z, c.expected.z, 1e-5f) << c.name;
  }
  // The scale is taken from the base direction, not compounded.
  veer->SetDirectionAScale(3);
  // An earlier case used a scale of 2, so compounding would give 6 here instead of 3.
  EXPECT_EQ(veer->DirectionA, eng::Vec3(3, 0, 0));
}

// The check has to happen before the sum: one NaN or infinity added to remainingDelta would spoil
// every later request.
TEST_F(SteeringTest, BrokenRequestsAreDropped) {
  veer->TranslateA(std::numeric_limits<float>::quiet_NaN());
  veer->TranslateA(std::numeric_limits<float>::infinity());
  veer->TranslateA(1);
  EXPECT_FLOAT_EQ(veer->remainingDelta.x, 1);
}

class DragInputTest : public SteeringTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because stage and veer, used below, come from it.
    SteeringTest::SetUp();
    drag = stage->transform().Find("Steering")->gameObject().AddComponent<HoleDragInput>();
    drag->veerTouch.Reset(veer);
    drag->unitsPerScreenWidth = 10;
    veer->Dampening = -1;
  }
  void TearDown() override {
    // The screen size is static state, so a size set by one test would otherwise carry over to the
    // next.
    eng::Screen::ResetSize();
    SteeringTest::TearDown();
  }
  eng::TouchInput& touch() { return scene.System<eng::TouchInput>(); }
  HoleDragInput* drag = nullptr;
};

TEST_F(DragInputTest, AFingerDragSteersByTheShareOfTheScreenWidthItCrossed) {
  touch().BeginDrag();
  touch().Drag(54);
  touch().Drag(54);
  Frames(2);
  // 108 of 1080 pixels is a tenth of the screen: one unit.
  EXPECT_FLOAT_EQ(X(), 1);
  // Movement is consumed once: a finger held still adds nothing in later frames.
  Frames(3);
  EXPECT_FLOAT_EQ(X(), 1);
  // The same pixels on a narrower screen are a larger share.
  eng::Screen::SetSize(540, 960);
  // Here 54 of 540 pixels is again a tenth, so one unit back brings the hole to 0.
  touch().Drag(-54);
  Frames(2);
  EXPECT_FLOAT_EQ(X(), 0);
}

TEST_F(DragInputTest, MovementWithoutAFingerDownOrNotANumberIsIgnored) {
  touch().Drag(108);
  touch().BeginDrag();
  touch().Drag(std::numeric_limits<float>::quiet_NaN());
  touch().EndDrag();
  touch().Drag(108);
  Frames(3);
  EXPECT_EQ(X(), 0);
  EXPECT_FALSE(touch().dragging());
  // Lifting the finger keeps what it moved before.
  touch().BeginDrag();
  touch().Drag(216);
  // The finger goes down, moves and lifts before a frame runs, yet 216 of 1080 pixels still gives
  // 2 units.
  touch().EndDrag();
  Frames(2);
  EXPECT_FLOAT_EQ(X(), 2);
  // A zero second argument yields 0 rather than an infinite or undefined result.
  EXPECT_EQ(HoleDragInput::Magnitude(100, 0, 10), 0);
}

TEST_F(DragInputTest, WithoutItsOwnSteeringItFeedsTheCurrentHoles) {
  // With no steering assigned, the component falls back to the current hole's, so the drag still
  // reaches veer.
  drag->veerTouch.Reset();
  touch().BeginDrag();
  touch().Drag(-108);
  Frames(2);
  EXPECT_FLOAT_EQ(X(), -1);
}

}  // namespace
}  // namespace hole_test
