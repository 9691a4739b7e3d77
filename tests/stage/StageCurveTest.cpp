#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "app/wiring/GameApp.h"
#include "course/StageCheckPoint.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "hole/Hole.h"
#include "obstacles/Obstacle.h"
#include "obstacles/ObstaclePartitionMatch.h"
#include "obstacles/SplitArea.h"
#include "stage/StageSimulator.h"
#include "support/SceneFixture.h"

namespace {

constexpr int kStageCount = 50;

struct Played {
  bool died = false;
  int highestLevel = 0;
  double endSeconds = -1;  // game time from the tap to the end line
  bool endScene = false;   // the ending reached its reward
  int endScore = -1;
  int levelTwoSafe = 0, levelTwoEaten = 0, levelTwoBombs = 0;
};

// The end score the stage simulator predicts for a template, with the game's own
// growth tuning (written by the game manager of a running session).
int PredictedEndScore(int stage, const std::filesystem::path& settingFile) {
  auto tmpl = eng::Resources::Load<eng::Template>("Stages/" + std::to_string(stage));
  if (!tmpl) {
    ADD_FAILURE() << eng::Resources::LastError();
    return -1;
  }
  eng::Scene scene;
  eng::GameObject* root = eng::Instantiate(scene, *tmpl);
  auto* simulator = root->GetComponent<StageSimulator>();
  const std::string problem = simulator->Simulate(settingFile);
  EXPECT_TRUE(problem.empty()) << problem;
  return simulator->EndScore();
}

class StageCurveTest : public ::testing::TestWithParam<int> {
 protected:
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
      // The rank is settled on the end line; the ending then plays to its reward.
      if ((state == GameState::END || state == GameState::END_SCENE) && out.endSeconds < 0) {
        out.endSeconds = now - startedAt;
        out.endScore = gm->GetHoleEndScore();
      }
      if (state == GameState::END_SCENE) {
        out.endScene = true;
        break;
      }
    }
    EXPECT_TRUE(session.error().empty()) << session.error();
    EXPECT_TRUE(GameManager::Instance->WriteSetting());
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

  testing_support::ShippedGameData data;
};

class ShippedCourseTest : public ::testing::Test {
 protected:
  testing_support::ShippedGameData data;
};

// Each stage is cleared by a player who steers toward what fits and around bombs:
// no gate stops it, it grows to the last level, the run to the end line takes the
// 40 to 60 seconds a stage is planned for, and it earns the rank the stage
// simulator promises the designer, give or take one.
TEST_P(StageCurveTest, TheBuiltInPlayerClearsTheStageInItsPlannedTime) {
  const int stage = GetParam();
  const Played p = Play(stage);
  std::cout << "stage " << stage << ": end " << p.endSeconds << " s, score " << p.endScore
            << ", level-2 safe " << p.levelTwoEaten << "/" << p.levelTwoSafe << ", bombs "
            << p.levelTwoBombs << "\n";

  ASSERT_FALSE(p.died) << "stopped at a gate";
  EXPECT_EQ(p.highestLevel, 2);
  ASSERT_GE(p.endSeconds, 0) << "never reached the end line";
  EXPECT_TRUE(p.endScene) << "the ending never reached its reward";
  EXPECT_GE(p.endSeconds, 40);
  EXPECT_LE(p.endSeconds, 60);
  const int predicted = PredictedEndScore(stage, data / "setting.txt");
  EXPECT_NEAR(p.endScore, predicted, 1) << "the simulator's rank and the played one part";
}

// Past the last template the numbers go round templates 10 to 50 again; the
// number played is what is saved.
TEST_F(ShippedCourseTest, StagesPastTheLastTemplateLoadTheRightOne) {
  struct Case {
    int stage, tmpl;
  } cases[] = {{50, 50}, {51, 10}, {91, 50}, {92, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.stage));
    AppOptions options;
    options.headless = true;
    options.stage = c.stage;
    options.frames = 3;
    GameSession session(options);
    ASSERT_TRUE(session.Start()) << session.error();
    while (session.Step()) {
    }
    ASSERT_TRUE(session.error().empty()) << session.error();
    const GameManager* gm = GameManager::Instance;
    ASSERT_NE(gm->GetStageObject(), nullptr);
    EXPECT_EQ(gm->GetStageObject()->name(), "Stage " + std::to_string(c.tmpl));
    EXPECT_EQ(gm->GetCurrentStage(), c.stage);
    EXPECT_EQ(gm->State(), GameState::READY);
    session.Shutdown();
  }
}

// What a stage shows the player, read from its template.
struct Shown {
  StageDifficulty difficulty;
  StageTheme theme;
  EndTheme endTheme;
  int startLevel;
  int predicted;
  std::set<int> gateLevels;
  std::set<std::string> features;
};

Shown Read(eng::GameObject& stage) {
  auto* settings = stage.GetComponent<StageSimulator>();
  Shown s{settings->Difficulty(),
          settings->Theme(),
          settings->EndTheme(),
          settings->StartLevel(),
          -1,
          {},
          {}};
  for (StageCheckPoint* c : stage.GetComponentsInChildren<StageCheckPoint>(true))
    if (c->GetCheckType() == StageCheckPoint::CheckType::PASS && c->stoneObject)
      s.gateLevels.insert(c->GetPassLevel());
  for (Obstacle* o : stage.GetComponentsInChildren<Obstacle>(true)) {
    if (o->ObstacleType() == ObstacleScoreType::BOMB) s.features.insert("bomb");
    if (o->UnitType() == ObstacleUnitType::MOVEMENT) s.features.insert("walk");
    if (o->triggerZOffset < 0 && o->TriggerType() != ObstacleTriggerType::NONE)
      s.features.insert("reaction");
    if (o->UnitType() != ObstacleUnitType::PARTITON && o->isFalling) s.features.insert("drop");
  }
  if (!stage.GetComponentsInChildren<ObstaclePartitionMatch>(true).empty())
    s.features.insert("partition");
  if (!stage.GetComponentsInChildren<SplitArea>(true).empty()) s.features.insert("split");
  return s;
}

int Tier(int score) {
  return score >= 7 ? 2 : score >= 4 ? 1 : 0;
}

// The fifty stages make one curve: the predicted rank starts at the top and falls
// with wobbles, every difficulty, theme and end look takes its turn, some stages
// start big, both kinds of gate stand somewhere, and the things that move, fall,
// break or split the road each appear alone before they come together.
TEST_F(ShippedCourseTest, TheFiftyStagesRiseInDifficultyWithWobbles) {
  {
    AppOptions options;
    options.headless = true;
    options.frames = 1;
    GameSession session(options);
    ASSERT_TRUE(session.Start()) << session.error();
    session.Step();
    ASSERT_TRUE(GameManager::Instance->WriteSetting());
    session.Shutdown();
  }
  std::vector<Shown> stages;
  for (int n = 1; n <= kStageCount; ++n) {
    auto tmpl = eng::Resources::Load<eng::Template>("Stages/" + std::to_string(n));
    ASSERT_NE(tmpl, nullptr) << eng::Resources::LastError();
    eng::Scene scene;
    eng::GameObject* root = eng::Instantiate(scene, *tmpl);
    Shown s = Read(*root);
    auto* simulator = root->GetComponent<StageSimulator>();
    ASSERT_EQ(simulator->Simulate(data / "setting.txt"), "") << "stage " << n;
    s.predicted = simulator->EndScore();
    stages.push_back(s);
  }
  std::array<int, 3> tiers{};
  std::map<StageDifficulty, int> difficulties;
  std::map<StageTheme, int> themes;
  std::map<EndTheme, int> endThemes;
  std::map<std::string, int> firstSeen;
  int startBig = 0, easier = 0, topEarly = 0;
  float early = 0, late = 0;
  std::set<int> gates;
  for (size_t i = 0; i < stages.size(); ++i) {
    const Shown& s = stages[i];
    const int n = static_cast<int>(i) + 1;
    ++tiers[static_cast<size_t>(Tier(s.predicted))];
    ++difficulties[s.difficulty];
    ++themes[s.theme];
    ++endThemes[s.endTheme];
    startBig += s.startLevel == 1;
    gates.insert(s.gateLevels.begin(), s.gateLevels.end());
    if (i > 0 && s.difficulty < stages[i - 1].difficulty) ++easier;
    if (n <= 10) {
      early += static_cast<float>(s.predicted) / 10;
      topEarly += Tier(s.predicted) == 2;
    }
    if (n > kStageCount - 10) late += static_cast<float>(s.predicted) / 10;
    if (i >= 2) {
      EXPECT_FALSE(s.theme == stages[i - 1].theme && s.theme == stages[i - 2].theme)
          << "stage " << n << " is the third in a row in one theme";
    }
    for (const std::string& f : s.features) firstSeen.try_emplace(f, n);
  }
  for (int t = 0; t < 3; ++t) EXPECT_GE(tiers[static_cast<size_t>(t)], 3) << "tier " << t;
  EXPECT_GE(topEarly, 8) << "the first ten stages are mostly in the top tier";
  EXPECT_LT(late, early - 3) << "the last stages are clearly harder";
  EXPECT_GE(easier, 8) << "the curve eases off now and then";
  EXPECT_EQ(difficulties.size(), 4u);
  for (const auto& [theme, count] : themes) EXPECT_GE(count, 12);
  EXPECT_EQ(themes.size(), 3u);
  for (const auto& [theme, count] : endThemes) EXPECT_GE(count, 12);
  EXPECT_EQ(endThemes.size(), 3u);
  EXPECT_GE(startBig, 5);
  EXPECT_TRUE(gates.contains(1) && gates.contains(2));
  for (const char* f : {"bomb", "walk", "reaction", "drop", "partition", "split"}) {
    ASSERT_TRUE(firstSeen.contains(f)) << f;
    EXPECT_LE(firstSeen[f], 10) << f << " first shows late";
  }
  size_t most = 0;
  for (const Shown& s : stages) most = std::max(most, s.features.size());
  EXPECT_EQ(most, 6u) << "some stage brings everything together";
}

// Under the sanitizers a run is many times slower: every fifth stage and the last
// one stand in for the fifty.
#ifdef __SANITIZE_ADDRESS__
const auto kPlayed = ::testing::Values(1, 6, 11, 16, 21, 26, 31, 36, 41, 46, 50);
#else
const auto kPlayed = ::testing::Range(1, kStageCount + 1);
#endif
INSTANTIATE_TEST_SUITE_P(Shipped, StageCurveTest, kPlayed,
                         [](const auto& param) { return "Stage" + std::to_string(param.param); });

}  // namespace
