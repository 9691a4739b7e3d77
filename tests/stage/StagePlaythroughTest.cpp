#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/wiring/GameApp.h"
#include "engine/core/Resources.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "hole/Hole.h"
#include "support/SceneFixture.h"

namespace {

// The built-in player steers each shipped stage the way a player would, toward
// what fits and around bombs. Every stage must let it grow to the last level and
// reach the end; a course whose gauges cannot be filled on the way fails here.
class StagePlaythroughTest : public ::testing::TestWithParam<int> {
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
  testing_support::TempDir data;
};

TEST_P(StagePlaythroughTest, TheBuiltInPlayerGrowsToTheLastLevelAndReachesTheEnd) {
  AppOptions options;
  options.headless = true;
  options.autoplay = true;
  options.stage = GetParam();
  options.seconds = 90;
  GameSession session(options);
  ASSERT_TRUE(session.Start()) << session.error();
  int highestLevel = 0;
  bool ended = false;
  while (!ended && session.Step()) {
    const GameManager* gm = GameManager::Instance;
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->State(), GameState::DEATH)
        << "stopped at a gate at z " << gm->GetHoleObject()->transform().position().z
        << " with gauge " << gm->GetHoleSubLevel() << " of " << gm->GetCurrentSubLevelMax();
    highestLevel = std::max(highestLevel, gm->GetHoleLevel());
    ended = gm->State() == GameState::END || gm->State() == GameState::END_SCENE;
  }
  EXPECT_TRUE(session.error().empty()) << session.error();
  EXPECT_EQ(highestLevel, 2);
  EXPECT_TRUE(ended);
  session.Shutdown();
}

INSTANTIATE_TEST_SUITE_P(ShippedStages, StagePlaythroughTest, ::testing::Range(1, 6),
                         [](const auto& param) { return "Stage" + std::to_string(param.param); });

}  // namespace
