/*
 * Runs the game manager over stage files written to a temporary folder and checks its states,
 * stage numbers, saved data and scores, then what happens when one stage replaces another. Stage
 * files have to be written before Launch, because the managers' first frame already prepares the
 * saved stage. The stage change tests run with and without a fade panel, and step enough frames
 * after a request for a fade to finish before they look at the result.
 */
#include <gtest/gtest.h>

#include "course/StageCheckPoint.h"
#include "engine/core/Resources.h"
#include "engine/platform/AppPaths.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "game/StageFixture.h"
#include "hole/Hole.h"
#include "publisher/CustomReviewManager.h"
#include "publisher/TimeInterstitialShower.h"
#include "support/FakeReview.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

class GameManagerTest : public testing_support::GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    WriteStage(1, {});
    // Stage 51 is built from template 10, so this file is what lets a test prepare a number above
    // 50.
    WriteStage(10, {});
    Launch();
  }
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
  // Of the seven calls below, just the first StartStage and the EndStage after it change the
  // state; the others must not notify the listener.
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
  // The tolerance is a little more than one frame of travel, 10 / 60 = 0.167.
  EXPECT_NEAR(hole->transform().position().z, 10.0f, 0.2f);
  EXPECT_EQ(updates, 60);
}

TEST_F(GameManagerTest, EndGlidesOntoTheEndPointOfTheScoreAndSnapsPastIt) {
  Hole* hole = gm->GetHoleObject();
  // The frame limit in the loop keeps a hole that never reaches the END line from hanging the
  // test; the assertion after it fails instead.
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
  // Closing a tenth of the gap per frame never reaches exactly 0, so this value needs the final
  // snap.
  EXPECT_FLOAT_EQ(p.x, 0);
  // The end points begin at z 24, and the one for score 12, the last of 13, lies at z 48.
  EXPECT_FLOAT_EQ(p.z, 48);
}

TEST_F(GameManagerTest, StageNumbersMapOntoTemplatesAndAreSaved) {
  struct Case {
    // Up to 50 a stage has its own template; beyond that the numbers cycle through the 41
    // templates 10 to 50. For 132: (132 - 51) % 41 = 40, and 10 + 40 = 50.
    int level, tmpl;
  } cases[] = {{1, 1}, {0, 1}, {2, 2}, {50, 50}, {51, 10}, {91, 50}, {92, 10}, {132, 9 + 41}};
  for (const auto& c : cases)
    EXPECT_EQ(GameManager::StageTemplateNumber(c.level), c.tmpl) << c.level;
  EXPECT_TRUE(gm->PrepareStage(51, false));
  EXPECT_EQ(gm->GetCurrentStage(), 51);
  // A separate Prefs object on the same folder reads what was stored, which is the stage number 51
  // and not template 10.
  EXPECT_EQ(eng::Prefs(data.path()).GetInt("STAGE", 0), 51);
  // Zero is refused here even though StageTemplateNumber maps it to template 1.
  EXPECT_FALSE(gm->PrepareStage(0, false));
  EXPECT_EQ(gm->GetCurrentStage(), 51);
}

TEST_F(GameManagerTest, BrokenStageIsReportedWithPathsAndNotSaved) {
  testing_support::WriteFile(assets / "Stages/4.json",
                             R"({"name": "Stage 4", "children": [{"name": "Ground"}]})");
  // True means the request was accepted, not that the stage could be built; failures are reported
  // through GetStageError.
  EXPECT_TRUE(gm->PrepareStage(4, false));
  const std::string& error = gm->GetStageError();
  EXPECT_NE(error.find("stage 4"), std::string::npos) << error;
  // Several missing parts are looked for in one message, so the check must not stop at the first
  // problem.
  EXPECT_NE(error.find("Stage 4/Ground/Ground Out"), std::string::npos) << error;
  EXPECT_NE(error.find("Stage 4/Check Point/End/Model/Floor"), std::string::npos) << error;
  EXPECT_NE(error.find("no Hole"), std::string::npos) << error;
  EXPECT_EQ(gm->GetCurrentStage(), 1);
  EXPECT_EQ(eng::Prefs(data.path()).GetInt("STAGE", 0), 1);
  // The rejected stage must not leave its object behind in the scene.
  EXPECT_EQ(scene.Find("Stage 4"), nullptr);
}

TEST_F(GameManagerTest, MissingStageTemplateIsReportedByNameAndNothingIsSaved) {
  EXPECT_TRUE(gm->PrepareStage(3, false));
  EXPECT_NE(gm->GetStageError().find("Stages/3"), std::string::npos);
  EXPECT_EQ(gm->GetCurrentStage(), 1);
  EXPECT_NE(eng::Prefs(data.path()).GetInt("STAGE", 0), 3);
}

TEST_F(GameManagerTest, EndScoreUsesTheLevelTwoScale) {
  // The scale comes from the third maximum: 26 spread over 13 scores is 2 gauge points per score,
  // rounded down. 25 gives 12, and 26 would give 13 but is held at 12.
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
  // The fourth factor must not appear in the file, as each list is written with three entries.
  gm->holeLevelScaleFactor = {1, 1, 1, 4};
  gm->holeLevelSpeedFactor = {1, 1, 1};
  gm->holeLevelMapFactor = {1, 1, 1};
  gm->holeSubLevelScaleFactor = {0.5f, 1.25f, 0.1f};
  ASSERT_TRUE(gm->WriteSetting());
  EXPECT_EQ(testing_support::ReadFile(data / "setting.txt"),
            "10 2\n1 1 1\n1 1 1\n1 1 1\n0.5 1.25 0.1");
  // A list that is too short makes the write fail before the existing file is touched.
  gm->holeLevelMapFactor = {1, 1};
  testing_support::WriteFile(data / "setting.txt", "keep");
  EXPECT_FALSE(gm->WriteSetting());
  EXPECT_EQ(testing_support::ReadFile(data / "setting.txt"), "keep");
}

}  // namespace

namespace {

// Leaving one stage for another, with the fade panel and without it: when the
// interstitial gate is asked and when the review is requested.
class StageChangeTest : public testing_support::GameSceneTest,
                        public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    for (int n = 1; n <= 7; ++n) WriteStage(n, {});
    review = std::make_shared<testing_support::FakeReview>();
    eng::Platform::Install<eng::ReviewService>(review);
    eng::GameObject* publisher = scene.CreateObject("Publisher");
    gate = publisher->AddComponent<Larkspur::TimeInterstitialShower>();
    // With no waiting time, the interval cannot be what holds the interstitial back.
    gate->SetInterval(0);
    publisher->AddComponent<Larkspur::CustomReviewManager>();
    Launch();
    if (GetParam()) {
      // Set after Launch, so the first stage is prepared without a fade and only later changes use
      // the panel.
      gm->fade = true;
      gm->fadePanel = scene.CreateObject("Fade")->AddComponent<eng::Image>();
    }
  }
  void TearDown() override {
    // The service is installed through a static call and would outlive this fixture, so the fake
    // is taken out before the next test.
    eng::Platform::Install<eng::ReviewService>(nullptr);
    GameSceneTest::TearDown();
  }
  // Moves from stage `from` to `to` and says whether the gate was asked.
  bool GateAskedLeaving(int from, int to) {
    gm->PrepareStage(from, false);
    Frames(kFadeFrames);
    // Counted after the move to `from` has finished, since that move may have asked the gate
    // itself.
    const size_t before = log.Count("====Interval");
    gm->PrepareStage(to, false);
    Frames(kFadeFrames);
    return log.Count("====Interval") > before;
  }
  // Longer than the fade out, after which the stage changes, and the fade back in.
  static constexpr int kFadeFrames = 60;
  LogCapture log;
  std::shared_ptr<testing_support::FakeReview> review;
  Larkspur::TimeInterstitialShower* gate = nullptr;
};

TEST_P(StageChangeTest, TheStageBeingLeftDecidesTheInterstitialAndStageFiveAsksForReviewOnce) {
  EXPECT_FALSE(GateAskedLeaving(2, 3));
  EXPECT_TRUE(GateAskedLeaving(3, 4));
  EXPECT_FALSE(GateAskedLeaving(4, 5));
  EXPECT_EQ(review->requestCount, 1);
  // The stored flag is what keeps the second arrival at stage 5 below from asking again.
  EXPECT_TRUE(SaveManager::Instance->GetReview());
  EXPECT_TRUE(GateAskedLeaving(5, 6));
  GateAskedLeaving(4, 5);
  EXPECT_EQ(review->requestCount, 1);  // once per installation
}

// A rating dialog over a white screen hides the stage it is about; it waits for the
// new stage to show.
TEST_P(StageChangeTest, TheReviewIsAskedForOnlyOnceTheNewStageShows) {
  gm->PrepareStage(4, false);
  Frames(kFadeFrames);
  gm->PrepareStage(5, false);
  // Single frames stop the loop on the very frame of the request, so the panel's alpha is read at
  // that moment; a longer run would find it clear in any case.
  for (int frame = 0; review->requestCount == 0 && frame < 2 * kFadeFrames; ++frame) Frames(1);
  ASSERT_EQ(review->requestCount, 1);
  // Without the fade no panel is set, and the alpha check is skipped.
  if (const eng::Image* panel = gm->fadePanel.Get()) {
    EXPECT_EQ(panel->color.a, 0.0f);
  }
  EXPECT_EQ(gm->GetCurrentStage(), 5);
}

TEST_P(StageChangeTest, PreviousFallsBackToTheStartStageAndZeroIsRefused) {
  gm->PrepareStage(1, false);
  Frames(kFadeFrames);
  gm->PrevPrepareStage();
  Frames(kFadeFrames);
  EXPECT_EQ(gm->GetCurrentStage(), gm->startStage);
  EXPECT_FALSE(gm->PrepareStage(0, false));
  EXPECT_FALSE(gm->PrepareStage(-4, false));
  gm->NextPrepareStage();
  Frames(kFadeFrames);
  // Reaching 2 also shows that the two refused calls left the current stage where it was.
  EXPECT_EQ(gm->GetCurrentStage(), 2);
  gm->RePrepareStage();
  Frames(kFadeFrames);
  EXPECT_EQ(gm->GetCurrentStage(), 2);
}

INSTANTIATE_TEST_SUITE_P(FadeOrNot, StageChangeTest, testing::Bool(),
                         [](const auto& param) { return param.param ? "Fade" : "NoFade"; });

}  // namespace
