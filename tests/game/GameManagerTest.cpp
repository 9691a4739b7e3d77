#include <gtest/gtest.h>

#include "course/StageCheckPoint.h"
#include "engine/core/Resources.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "hole/Hole.h"
#include "support/SceneFixture.h"

namespace {

// A straight course: the hole at z 0, an END line at z 20 and 13 end points from z 24.
std::string StageJson() {
  std::string points;
  std::string pointObjects;
  for (int i = 0; i < 13; ++i) {
    points += std::string(i ? ", " : "") + "\"Check Point/End/Points/P" + std::to_string(i) + "\"";
    pointObjects += std::string(i ? ", " : "") + "{\"name\": \"P" + std::to_string(i) +
                    "\", \"transform\": {\"position\": [0, 0, " + std::to_string(4 + 2 * i) + "]}}";
  }
  return R"({"name": "Stage", "children": [
    {"name": "Ground", "children": [{"name": "Ground"}, {"name": "Ground Out"}]},
    {"name": "Enviroment"},
    {"name": "Obstacles", "components": [{"type": "ObstacleControl"}]},
    {"name": "Hole Parent", "children": [
      {"name": "Hole", "transform": {"position": [3, 0, 0]},
       "components": [{"type": "Hole", "moveParent": "Hole Parent"}]}]},
    {"name": "Check Point", "children": [
      {"name": "End", "transform": {"position": [0, 0, 20]},
       "components": [{"type": "StageCheckPoint", "checkType": 1, "endPoints": [)" +
         points + R"(]}],
       "children": [{"name": "Model", "children": [{"name": "Floor"}]},
                    {"name": "Points", "children": [)" + pointObjects + R"(]}]}]}]})";
}

class GameManagerTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    testing_support::WriteFile(assets / "Stages/1.json", StageJson());
    testing_support::WriteFile(assets / "Stages/10.json", StageJson());
    eng::Resources::SetRoot(assets.path());
    eng::AppPaths::SetDataDir(data.path());
    eng::Prefs::OpenDefault(data.path());
    scene.CreateObject("Save")->AddComponent<SaveManager>();
    gm = scene.CreateObject("Game")->AddComponent<GameManager>();
    gm->holeSpeed = 10;
    Frames(1);  // first frame prepares the saved stage
  }
  void TearDown() override {
    eng::Prefs::CloseDefault();
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  }
  testing_support::TempDir assets;
  testing_support::TempDir data;
  GameManager* gm = nullptr;
};

TEST_F(GameManagerTest, FirstFramePreparesTheSavedStageAndCapsTheFrameRate) {
  EXPECT_EQ(gm->State(), GameState::READY);
  EXPECT_EQ(gm->GetCurrentStage(), 1);
  EXPECT_NE(gm->GetHoleObject(), nullptr);
  EXPECT_EQ(scene.renderSettings().targetFrameRate, 60);
  EXPECT_EQ(gm->holeSubLevelScaleFactorOrig, gm->holeSubLevelScaleFactor);
}

TEST_F(GameManagerTest, ListenersReadTheNewStateAndWrongStateCallsAreIgnored) {
  std::vector<GameState> seen;
  auto sub = gm->OnChangeState.Subscribe([&] { seen.push_back(gm->State()); });
  gm->EndStage();    // not in PLAY
  gm->DeathStage();  // not in PLAY
  gm->StartStage();
  gm->StartStage();  // already in PLAY
  gm->EndStage();
  gm->EndStage();
  gm->StartStage();  // in END
  EXPECT_EQ(seen, (std::vector<GameState>{GameState::PLAY, GameState::END}));
}

TEST_F(GameManagerTest, PlayMovesTheHoleForwardAtTheLevelSpeed) {
  Hole* hole = gm->GetHoleObject();
  gm->StartStage();
  int updates = 0;
  auto sub = gm->PlayUpdateEvent.Subscribe([&] { ++updates; });
  Frames(60);
  EXPECT_NEAR(hole->transform().position().z, 10.0f, 0.2f);
  EXPECT_EQ(updates, 60);
}

TEST_F(GameManagerTest, EndGlidesOntoTheEndPointOfTheScoreAndSnapsPastIt) {
  Hole* hole = gm->GetHoleObject();
  gm->StartStage();
  while (gm->State() == GameState::PLAY && scene.time().frameCount < 600) Frames(1);
  ASSERT_EQ(gm->State(), GameState::END);
  const float xBefore = hole->transform().position().x;
  Frames(1);
  // A tenth of the lateral gap closes each frame.
  EXPECT_NEAR(hole->transform().position().x, xBefore * 0.9f, 1e-3f);
  for (int i = 0; i < 600; ++i) Frames(1);
  // The course has no safe obstacles, so every gauge maximum is 0: preparing the
  // stage already levelled the hole up once, and the end score is the top rank.
  EXPECT_EQ(gm->GetHoleLevel(), 1);
  EXPECT_EQ(gm->GetHoleEndScore(), 12);
  const eng::Vec3 p = hole->transform().position();
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.z, 48);
}

TEST_F(GameManagerTest, StageNumbersMapOntoTemplatesAndAreSaved) {
  struct Case {
    int level, tmpl;
  } cases[] = {{1, 1}, {0, 1}, {2, 2}, {50, 50}, {51, 10}, {91, 50}, {92, 10}, {132, 9 + 41}};
  for (const auto& c : cases)
    EXPECT_EQ(GameManager::StageTemplateNumber(c.level), c.tmpl) << c.level;
  EXPECT_TRUE(gm->PrepareStage(51, false));
  EXPECT_EQ(gm->GetCurrentStage(), 51);
  EXPECT_EQ(eng::Prefs(data.path()).GetInt("STAGE", 0), 51);
  EXPECT_FALSE(gm->PrepareStage(0, false));
  EXPECT_EQ(gm->GetCurrentStage(), 51);
}

TEST_F(GameManagerTest, BrokenStageIsReportedWithPathsAndNotSaved) {
  testing_support::WriteFile(assets / "Stages/4.json",
                             R"({"name": "Stage 4", "children": [{"name": "Ground"}]})");
  EXPECT_TRUE(gm->PrepareStage(4, false));
  const std::string& error = gm->GetStageError();
  EXPECT_NE(error.find("stage 4"), std::string::npos) << error;
  EXPECT_NE(error.find("Stage 4/Ground/Ground Out"), std::string::npos) << error;
  EXPECT_NE(error.find("Stage 4/Check Point/End/Model/Floor"), std::string::npos) << error;
  EXPECT_NE(error.find("no Hole"), std::string::npos) << error;
  EXPECT_EQ(gm->GetCurrentStage(), 1);
  EXPECT_EQ(eng::Prefs(data.path()).GetInt("STAGE", 0), 1);
  EXPECT_EQ(scene.Find("Stage 4"), nullptr);
}

TEST_F(GameManagerTest, MissingStageTemplateIsReportedByNameAndNothingIsSaved) {
  EXPECT_TRUE(gm->PrepareStage(3, false));
  EXPECT_NE(gm->GetStageError().find("Stages/3"), std::string::npos);
  EXPECT_EQ(gm->GetCurrentStage(), 1);
  EXPECT_NE(eng::Prefs(data.path()).GetInt("STAGE", 0), 3);
}

TEST_F(GameManagerTest, EndScoreUsesTheLevelTwoScale) {
  gm->holeSubLevelMaxValue = {5, 5, 26};
  struct Case {
    int gauge, score;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 2}, {25, 12}, {26, 12}};
  for (const auto& c : cases) {
    gm->holeSubLevel = c.gauge;
    EXPECT_EQ(gm->GetHoleEndScore(), c.score) << c.gauge;
  }
}

TEST_F(GameManagerTest, SettingFileHasFiveLinesAndNoFinalLineEnd) {
  gm->holeSpeed = 10;
  gm->holeStartSize = 2;
  gm->holeLevelScaleFactor = {1, 1, 1, 4};
  gm->holeLevelSpeedFactor = {1, 1, 1};
  gm->holeLevelMapFactor = {1, 1, 1};
  gm->holeSubLevelScaleFactor = {0.5f, 1.25f, 0.1f};
  ASSERT_TRUE(gm->WriteSetting());
  EXPECT_EQ(testing_support::ReadFile(data / "setting.txt"),
            "10 2\n1 1 1\n1 1 1\n1 1 1\n0.5 1.25 0.1");
  gm->holeLevelMapFactor = {1, 1};
  testing_support::WriteFile(data / "setting.txt", "keep");
  EXPECT_FALSE(gm->WriteSetting());
  EXPECT_EQ(testing_support::ReadFile(data / "setting.txt"), "keep");
}

}  // namespace
