#include <gtest/gtest.h>

#include <algorithm>

#include "course/CourseRig.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/render/Animator.h"
#include "game/CameraControl.h"
#include "hole/VeerManualTranslate.h"

namespace course_test {
namespace {

struct GateCase {
  const char* name;
  int passLevel;
  int holeLevel;
  bool passes;
  int deathCamera;  // -1: the view is left alone
};

class GateTest : public CourseTest, public ::testing::WithParamInterface<GateCase> {};

// A hole of the gate's level goes on; a smaller one is chased, covered where it is
// and the run ends, with the death view of the gate's level.
TEST_P(GateTest, AHoleBelowThePassLevelIsChasedAndCovered) {
  const GateCase& c = GetParam();
  CourseSpec spec;
  spec.gatePassLevel = c.passLevel;
  Launch(spec);
  SetHole(c.holeLevel);
  Start();
  const int viewBefore = camera->currentRenderCamera;
  const eng::Vec3 stoneBefore = Rock()->transform().position();

  if (c.passes) {
    ASSERT_TRUE(RunUntil([&] { return HoleZ() > kStoneZ + 5; }));
    EXPECT_EQ(gm->State(), GameState::PLAY);
    EXPECT_TRUE(Fired("Stone"));
    EXPECT_FALSE(Fired("Hit"));
    EXPECT_FALSE(Steering()->isDeath);
    EXPECT_EQ(Rock()->transform().position(), stoneBefore);
    EXPECT_EQ(camera->currentRenderCamera, viewBefore);
    return;
  }
  ASSERT_TRUE(RunUntil([&] { return gm->State() == GameState::DEATH; }, 10));
  const eng::Vec3 h = HolePos();
  EXPECT_GE(h.z, kGateZ);
  EXPECT_LT(h.z, kStoneZ + 3) << "the stone catches the hole soon after the line";
  // Covered exactly: centred over the hole and resting on the ground around it.
  EXPECT_EQ(Rock()->transform().position(), eng::Vec3(h.x, h.y + kStoneSize * 0.5f, h.z));
  EXPECT_TRUE(Fired("Stone"));
  EXPECT_TRUE(Fired("Hit"));
  EXPECT_FALSE(StoneAnimator()->enabled());
  EXPECT_TRUE(Steering()->isDeath);
  if (c.deathCamera < 0) {
    EXPECT_EQ(camera->currentRenderCamera, viewBefore);
  } else {
    EXPECT_EQ(camera->currentRenderCamera, c.deathCamera);
    EXPECT_EQ(brain->defaultBlend.style, eng::CameraBlend::Style::Linear);
    EXPECT_FLOAT_EQ(brain->defaultBlend.time, 1.5f);
  }
}

constexpr int kLevel1Death = static_cast<int>(CameraType::LEVEL1_DEATH);
constexpr int kLevel2Death = static_cast<int>(CameraType::LEVEL2_DEATH);

INSTANTIATE_TEST_SUITE_P(PassLevels, GateTest,
                         ::testing::Values(GateCase{"Level1Met", 1, 1, true, -1},
                                           GateCase{"Level1OneBelow", 1, 0, false, kLevel1Death},
                                           GateCase{"Level2Met", 2, 2, true, -1},
                                           GateCase{"Level2OneBelow", 2, 1, false, kLevel2Death},
                                           GateCase{"Level0AlwaysPasses", 0, 0, true, -1},
                                           GateCase{"Level3StopsWithoutADeathView", 3, 2, false,
                                                    -1}),
                         [](const auto& p) { return std::string(p.param.name); });

class GateLevelUpTest : public CourseTest, public ::testing::WithParamInterface<bool> {};

// Growing to the pass level while the stone is on its way lets the hole through:
// the stone stays where it was and the player steers again.
TEST_P(GateLevelUpTest, LevellingUpWhileTheStoneMovesLetsTheHoleThrough) {
  const bool duringCover = GetParam();
  Launch();
  SetHole(0);
  Start();
  ASSERT_TRUE(RunUntil([&] { return Fired("Hit"); }, 10));
  if (duringCover) {
    ASSERT_TRUE(RunUntil([&] { return Steering()->isDeath; }, 10));
  }
  ASSERT_EQ(gm->State(), GameState::PLAY);
  gm->holeLevel = 1;
  Frames(1);
  const eng::Vec3 stone = Rock()->transform().position();
  Frames(120);
  EXPECT_EQ(gm->State(), GameState::PLAY);
  EXPECT_FALSE(Steering()->isDeath);
  EXPECT_EQ(Rock()->transform().position(), stone);
  EXPECT_GT(HoleZ(), kStoneZ + 5);
}

INSTANTIATE_TEST_SUITE_P(Phases, GateLevelUpTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "Cover" : "Chase"; });

class GateOffsetTest : public CourseTest, public ::testing::WithParamInterface<float> {};

// The stone's cue comes offsetZ from the line: early when negative; when positive
// the hole crosses the line untouched and the gate acts only from line + offsetZ.
TEST_P(GateOffsetTest, TheStoneCueAndTheGateFollowOffsetZ) {
  const float offset = GetParam();
  CourseSpec spec;
  spec.gateOffsetZ = offset;
  Launch(spec);
  SetHole(0);
  Start();
  ASSERT_TRUE(RunUntil([&] { return Fired("Stone"); }, 10));
  const float cueZ = HoleZ();
  EXPECT_GE(cueZ, kGateZ + offset);
  EXPECT_LT(cueZ, kGateZ + offset + 0.5f);
  EXPECT_EQ(Fired("Hit"), offset > 0) << "past the line, the hit comes in the cue's frame";
  ASSERT_TRUE(RunUntil([&] { return Fired("Hit"); }, 10));
  EXPECT_GE(HoleZ(), std::max(kGateZ, kGateZ + offset));
  EXPECT_TRUE(RunUntil([&] { return gm->State() == GameState::DEATH; }, 10));
}

INSTANTIATE_TEST_SUITE_P(Offsets, GateOffsetTest, ::testing::Values(-6.0f, 5.0f),
                         [](const auto& p) { return p.param < 0 ? "Before" : "After"; });

class GateChaseTest : public CourseTest {};

// A gate without a stone is only a marker.
TEST_F(GateChaseTest, AGateWithoutAStoneNeverStopsTheHole) {
  Launch();
  Gate()->stoneObject.Reset();
  SetHole(0);
  Start();
  ASSERT_TRUE(RunUntil([&] { return HoleZ() > kStoneZ + 10; }));
  EXPECT_EQ(gm->State(), GameState::PLAY);
  EXPECT_FALSE(Fired("Hit"));
}

}  // namespace
}  // namespace course_test
