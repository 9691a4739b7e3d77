#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "app/wiring/GameApp.h"
#include "engine/core/Resources.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "hole/Hole.h"
#include "obstacles/Obstacle.h"
#include "support/SceneFixture.h"

namespace {

constexpr int kStageCount = 50;

struct Played {
  bool died = false;
  int highestLevel = 0;
  double endSeconds = -1;  // game time from the tap to the end line
  int endScore = -1;
  int levelTwoSafe = 0, levelTwoEaten = 0, levelTwoBombs = 0;
};

class StageCurveTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    eng::AppPaths::SetDataDir(data.path());
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
    eng::Resources::ClearCache();
    eng::Prefs::OpenDefault(data.path());
  }
  void TearDown() override {
    eng::Prefs::CloseDefault();
    eng::Resources::ClearCache();
  }

  // Plays the stage with the built-in player until the end line, a gate or the limit.
  Played Play(int stage) {
    AppOptions options;
    options.headless = true;
    options.autoplay = true;
    options.stage = stage;
    options.seconds = 100;
    GameSession session(options);
    Played out;
    if (!session.Start()) {
      ADD_FAILURE() << session.error();
      return out;
    }
    double startedAt = -1;
    while (session.Step()) {
      const GameManager* gm = GameManager::Instance;
      const GameState state = gm->State();
      const double now = session.scene().time().time;
      if (state == GameState::PLAY && startedAt < 0) startedAt = now;
      out.highestLevel = std::max(out.highestLevel, gm->GetHoleLevel());
      if (state == GameState::DEATH) {
        out.died = true;
        break;
      }
      if (state == GameState::END || state == GameState::END_SCENE) {
        out.endSeconds = now - startedAt;
        out.endScore = gm->GetHoleEndScore();
        break;
      }
    }
    EXPECT_TRUE(session.error().empty()) << session.error();
    if (eng::GameObject* root = GameManager::Instance->GetStageObject())
      for (Obstacle* o : root->GetComponentsInChildren<Obstacle>(true)) {
        if (o->Level() != 2) continue;
        const bool gone = !o->gameObject().activeSelf();
        if (o->ObstacleType() == ObstacleScoreType::SAFE) {
          ++out.levelTwoSafe;
          out.levelTwoEaten += gone;
        } else if (o->ObstacleType() == ObstacleScoreType::BOMB) {
          out.levelTwoBombs += gone;
        }
      }
    session.Shutdown();
    return out;
  }

  testing_support::TempDir data;
};

// Each stage is cleared by a player who steers toward what fits and around bombs:
// no gate stops it, it grows to the last level, and the run to the end line takes
// the 40 to 60 seconds a stage is planned for.
TEST_P(StageCurveTest, TheBuiltInPlayerClearsTheStageInItsPlannedTime) {
  const int stage = GetParam();
  const Played p = Play(stage);
  std::cout << "stage " << stage << ": end " << p.endSeconds << " s, score " << p.endScore
            << ", level-2 safe " << p.levelTwoEaten << "/" << p.levelTwoSafe << ", bombs "
            << p.levelTwoBombs << "\n";
  ASSERT_FALSE(p.died) << "stopped at a gate";
  EXPECT_EQ(p.highestLevel, 2);
  ASSERT_GE(p.endSeconds, 0) << "never reached the end line";
  EXPECT_GE(p.endSeconds, 40);
  EXPECT_LE(p.endSeconds, 60);
}

INSTANTIATE_TEST_SUITE_P(Shipped, StageCurveTest, ::testing::Range(1, kStageCount + 1),
                         [](const auto& param) { return "Stage" + std::to_string(param.param); });

}  // namespace
