#include <gtest/gtest.h>

#include "app/wiring/GameApp.h"
#include "course/StageCheckPoint.h"
#include "engine/core/Resources.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "hole/Hole.h"
#include "support/SceneFixture.h"

namespace {

// The ending in the shipped game scene, with its overlay: the clear screen and the
// gem reward come in the same frame, one gem per point reaches the saved total,
// and the save lands 1.3 s after the gems leave the chest.
TEST(EndingInGameSceneTest, TheRewardCreditsOneGemPerPointAndIsSaved) {
  testing_support::TempDir data;
  eng::AppPaths::SetDataDir(data.path());
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  eng::Resources::ClearCache();
  eng::Prefs::OpenDefault(data.path());
  {
    AppOptions options;
    options.headless = true;
    options.stage = 1;
    options.seconds = 30;
    GameSession session(options);
    ASSERT_TRUE(session.Start()) << session.error();
    while (session.Step() && GameManager::Instance->State() != GameState::READY) {
    }
    GameManager* gm = GameManager::Instance;
    ASSERT_EQ(gm->State(), GameState::READY) << session.error();
    StageCheckPoint* end =
        gm->GetStageObject()->Find("Check Point/End")->GetComponent<StageCheckPoint>();
    gm->StartStage();
    gm->EndStage();
    // Already on its end point, so the glide holds it there and nothing more is swallowed.
    end->StopSequence(end->updateSequence);
    gm->GetHoleObject()->transform().SetPosition(end->GetEndPoint());
    gm->holePoint = 25;
    end->Ending(1);

    int frame = 0, endScene = -1, saved = -1;
    while (session.Step() && saved < 0) {
      ++frame;
      if (endScene < 0 && gm->State() == GameState::END_SCENE) endScene = frame;
      if (eng::Prefs::Default().GetInt("GEM") == 25) saved = frame;
    }
    EXPECT_EQ(endScene, 138);
    EXPECT_EQ(saved, endScene + 78);
    EXPECT_EQ(gm->State(), GameState::END_SCENE);
    session.Shutdown();
  }
  eng::Prefs::CloseDefault();
  eng::Prefs::OpenDefault(data.path());
  EXPECT_EQ(eng::Prefs::Default().GetInt("GEM"), 25);
  eng::Prefs::CloseDefault();
  eng::Resources::ClearCache();
}

}  // namespace
