/*
 * Checks how the hole grows: gauge maxima and size steps derived from a stage's obstacles, the
 * changes made by adding to the gauge, and the ground, shadow and fog that follow the level. A
 * test describes a stage by its obstacle counts, launches it, and often sets the gauge or level
 * fields directly to stand just before an edge. Change events are recorded as words in one list,
 * so their order can be compared as well as their number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/StageFixture.h"

namespace {

using testing_support::StageSpec;

class GrowthModelTest : public testing_support::GameSceneTest {
 protected:
  // 40 safe obstacles at level 0 on NORMAL: x = 17.2, maximum 17.
  void LaunchWith(StageSpec spec) {
    WriteStage(1, spec);
    Launch();
  }
  std::vector<std::string> events;
  // Held by the fixture so that the subscriptions last beyond Listen and through the rest of the
  // test.
  eng::Subscription a, b;
  // Call this after launching, since the manager does not exist before then. Calling it right
  // before the step under test also keeps earlier events out of the list.
  void Listen() {
    a = gm->OnChangeHoleLevel.Subscribe([this] { events.push_back("level"); });
    b = gm->OnChangeHoleSubLevel.Subscribe([this] { events.push_back("gauge"); });
  }
};

TEST_F(GrowthModelTest, GaugeMaximaComeFromSafeCountsAndDifficulty) {
  LaunchWith({{40, 30, 20}, 1});
  // Each maximum is count times ratio, cut to a whole number. At difficulty 1 that is 40 * 0.43 =
  // 17.2, so 17; 30 * 0.43 = 12.9, so 12; and 20 * 1.0 = 20.
  EXPECT_EQ(gm->holeSubLevelMaxValue, (std::vector<int>{17, 12, 20}));
  // The size step spreads the designer's total growth over the untruncated x.
  EXPECT_FLOAT_EQ(gm->holeSubLevelScaleFactor[0], gm->holeSubLevelScaleFactorOrig[0] / 17.2f);
  EXPECT_FLOAT_EQ(gm->CalcHoleSize(0, 0), gm->GetHoleStartSize());
}

TEST_F(GrowthModelTest, LevelWithoutSafeObstaclesKeepsTheDesignerStep) {
  LaunchWith({{0, 10, 10}, 1, 10});
  EXPECT_EQ(gm->GetHoleLevel(), 1);  // maximum 0 levels up at once
  // With no safe obstacles there is nothing to divide the growth by, so the step must stay as the
  // designer set it.
  EXPECT_FLOAT_EQ(gm->holeSubLevelScaleFactor[0], gm->holeSubLevelScaleFactorOrig[0]);
}

TEST_F(GrowthModelTest, LevelUpDropsTheSurplusAndNotifiesLevelBeforeGauge) {
  LaunchWith({{40, 30, 20}, 1});
  gm->StartStage();
  // One short of the maximum of 17. Adding 3 passes it by 2, and those 2 are lost: the new level
  // starts at 0, while the points still count all 3.
  gm->holeSubLevel = 16;
  Listen();
  gm->AddHoleGauge(3);
  EXPECT_EQ(gm->GetHoleLevel(), 1);
  EXPECT_EQ(gm->GetHoleSubLevel(), 0);
  EXPECT_EQ(gm->GetHolePoint(), 3);
  EXPECT_EQ(events, (std::vector<std::string>{"level", "gauge"}));
  EXPECT_EQ(gm->GetCameraControl(), nullptr);  // no rig in this scene: no crash either
}

TEST_F(GrowthModelTest, GaugeClampsAtZeroAndAtTheLastLevelsMaximum) {
  LaunchWith({{40, 30, 20}, 1});
  gm->holeSubLevel = 1;
  // 1 - 3 would be -2, so the gauge stops at 0. The field was set directly above, which is why the
  // points are still 0.
  gm->AddHoleGauge(-3);
  EXPECT_EQ(gm->GetHoleSubLevel(), 0);
  EXPECT_EQ(gm->GetHolePoint(), 0);  // bombs never lower the points
  gm->holeLevel = 2;
  // The last level is full at 20. One more leaves gauge and level alone but still adds a point and
  // raises the gauge event, without a level event.
  gm->holeSubLevel = 20;
  Listen();
  gm->AddHoleGauge(1);
  EXPECT_EQ(gm->GetHoleLevel(), 2);
  EXPECT_EQ(gm->GetHoleSubLevel(), 20);
  EXPECT_EQ(gm->GetHolePoint(), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"gauge"}));
}

TEST_F(GrowthModelTest, PreparationRaisesGaugeBeforeLevelAndResets) {
  LaunchWith({{40, 30, 20}, 1});
  gm->StartStage();
  gm->AddHoleGauge(5);
  // Points, gauge and split mode are all moved off their starting values first, otherwise the
  // reset could not be seen.
  gm->SetSplitMode(SplitMode::LEFT, 2);
  Listen();
  std::vector<GameState> states;
  auto s = gm->OnChangeState.Subscribe([&] { states.push_back(gm->State()); });
  EXPECT_TRUE(gm->PrepareStage(1, false));
  EXPECT_EQ(events, (std::vector<std::string>{"gauge", "level"}));
  EXPECT_EQ(states, (std::vector<GameState>{GameState::READY}));
  EXPECT_EQ(gm->GetHolePoint(), 0);
  EXPECT_EQ(gm->GetSpliteMode(), SplitMode::NONE);
  EXPECT_EQ(gm->GetSpliteWidth(), 0);
}

TEST_F(GrowthModelTest, StageStartingAtLevelOneWidensTheGroundAndShadow) {
  LaunchWith({{0, 30, 20}, 1, 1.0f});
  EXPECT_EQ(gm->GetStageStartLevel(), 1);
  EXPECT_EQ(gm->GetHoleLevel(), 1);
  // The trailing 1 is the level: the ground widens by that level's map factor times the level. The
  // shadow distance below is doubled on top of this scale.
  const float scale = 1 + gm->holeLevelMapFactor[1] * 1;
  EXPECT_FLOAT_EQ(scene.renderSettings().shadowDistance, 2 * scale * gm->startShadowDistance);
  // Level 0 leaves the shadow as preparation set it.
  WriteStage(2, {{10, 10, 10}});
  // Stage 2 has safe obstacles on every level, so it starts at level 0 and the wider shadow of the
  // stage before must be gone.
  gm->PrepareStage(2, false);
  EXPECT_EQ(gm->GetHoleLevel(), 0);
  EXPECT_FLOAT_EQ(scene.renderSettings().shadowDistance, gm->startShadowDistance);
}

}  // namespace

namespace {

TEST_F(GrowthModelTest, FogFollowsTheLevelOnMaterialsThatActiveObstaclesUse) {
  // Resources are read from the test's own folder, so the real theme has to be copied there before
  // anything loads from it.
  std::filesystem::copy(std::string(HOLE_SOURCE_ASSETS) + "/Theme", assets / "Theme",
                        std::filesystem::copy_options::recursive);
  LaunchWith({{40, 30, 20}, 1});
  auto jelly = eng::Resources::Load<eng::Material>("Theme/Jelly");
  auto structure = eng::Resources::Load<eng::Material>("Theme/Structure");
  ASSERT_TRUE(jelly && structure);
  const float structureBefore = structure->GetFloat("_FogMinHeight");
  eng::GameObject* user = gm->GetStageObject()->Find("Obstacles/O0");
  ASSERT_NE(user, nullptr);
  // The obstacle shares the loaded material instead of getting a copy, so a fog change made
  // through it can be read from `jelly`.
  user->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(jelly);
  const float heights[][2] = {{0, -3}, {0, -30}, {0, -250}};
  for (int level = 0; level < 3; ++level) {
    gm->holeLevel = level;
    gm->ChangeFog();
    EXPECT_FLOAT_EQ(jelly->GetFloat("_FogMaxHeight"), heights[level][0]) << level;
    EXPECT_FLOAT_EQ(jelly->GetFloat("_FogMinHeight"), heights[level][1]) << level;
  }
  // No active obstacle uses the structure material, so it keeps what it had.
  EXPECT_FLOAT_EQ(structure->GetFloat("_FogMinHeight"), structureBefore);
  user->SetActive(false);
  gm->holeLevel = 0;
  gm->ChangeFog();
  // With its one user inactive the material is passed over: it keeps the -250 of level 2 instead
  // of taking the -3 of level 0.
  EXPECT_FLOAT_EQ(jelly->GetFloat("_FogMinHeight"), -250);
}

}  // namespace
