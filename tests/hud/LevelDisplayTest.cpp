/*
 * Checks the in-run HUD of the shipped scene: the level gauge with its markers and badge, the
 * level-up cue, the gem counter, the death message, the popups and the course progress bar. The
 * tests write the game manager's level and gauge fields directly, then raise its change events or
 * switch its state, and read the result back from the canvas widgets. A test that needs a second
 * run goes through a retry first, which brings the game back to READY so that the stage can be
 * started again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CameraControl.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "game/Util.h"
#include "hole/Hole.h"
#include "hud/GameCanvas.h"
#include "hud/ShippedScene.h"

namespace {

using testing_support::ShippedScene;

// Shares the launched scene's gm, canvas and save between helpers that set up a gauge state and
// helpers that measure what is drawn. Launch() must come first in each test, since the helpers use
// those objects directly.
class LevelDisplay : public ShippedScene {
 protected:
  // Play the shipped first stage as if it started at startLevel, with the hole at
  // level and gauge sub of max.
  void PlayAt(int startLevel, int level, int sub, int max) {
    // The start level decides how many cells the gauge has, so it is set before the canvas lays
    // out its level display and before the run starts.
    gm->stageStartLevel = startLevel;
    canvas->InitLevelStage();
    gm->StartStage();
    ASSERT_EQ(gm->State(), GameState::PLAY);
    gm->holeLevel = level;
    gm->holeSubLevelMaxValue[static_cast<size_t>(level)] = max;
    gm->holeSubLevel = sub;
    // Plain field writes notify nobody; raising the event makes the canvas redraw from the three
    // values just written.
    gm->OnChangeHoleSubLevel.Raise();
  }
  // The same stage again, from a lost run as a player gets there.
  void Retry() {
    // A run in progress has to be lost first; from READY or an ended run the stage is prepared
    // again directly.
    if (gm->State() == GameState::PLAY) gm->DeathStage();
    gm->RePrepareStage();
    // Gives the restart time to finish; the assertion below stops a test from continuing in a
    // half-prepared stage.
    RunFor(1.5f);
    ASSERT_EQ(gm->State(), GameState::READY);
  }
  std::vector<float> Fills() const {
    std::vector<float> out;
    for (const auto& cell : canvas->levelGaugeImage) out.push_back(cell->fillAmount());
    return out;
  }
  float MarkerX(size_t i) const {
    // Measures the marker's parent, the same point the badge is compared with.
    return canvas->levelPointSprite[i]->transform().parent()->position().x;
  }
  float CellX(size_t i) const { return canvas->levelGaugeImage[i]->transform().position().x; }
};

// One gauge state and its expected drawing. A run from level 0 has 9 cells, 3 per level; a run
// from level 1 has 8, 4 per level.
struct GaugeCase {
  int startLevel, level, sub, max;
  std::vector<float> fills;
  int badgeOver;  // marker the badge sits over; -1 hidden
};

TEST_F(LevelDisplay, GaugeCellsFillStrictlyCellByCellAndTheBadgeMarksTheNextBoundary) {
  Launch();
  // Filled cells are cells per level times (level - startLevel + sub / max). Start 0, level 0, 2/4
  // gives 3 * 0.5 = 1.5 cells, so one full and one half. Start 1, level 2, 3/8 gives 4 * (1 +
  // 0.375) = 5.5 cells. The badge sits over marker level - startLevel and is hidden at level 2,
  // which has no further boundary.
  const GaugeCase cases[] = {
      {0, 0, 2, 4, {1, 0.5f, 0, 0, 0, 0, 0, 0, 0}, 0},
      // Exactly a third: the next cell starts, empty.
      {0, 1, 1, 3, {1, 1, 1, 1, 0, 0, 0, 0, 0}, 1},
      {0, 2, 5, 5, {1, 1, 1, 1, 1, 1, 1, 1, 1}, -1},
      {1, 1, 1, 4, {1, 0, 0, 0, 0, 0, 0, 0}, 0},
      {1, 2, 3, 8, {1, 1, 1, 1, 1, 0.5f, 0, 0}, -1},
  };
  for (const GaugeCase& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.startLevel) + ", level " + std::to_string(c.level) +
                 ", gauge " + std::to_string(c.sub) + "/" + std::to_string(c.max));
    Retry();
    PlayAt(c.startLevel, c.level, c.sub, c.max);
    const std::vector<float> fills = Fills();
    ASSERT_EQ(fills.size(), c.fills.size());
    for (size_t i = 0; i < fills.size(); ++i) EXPECT_NEAR(fills[i], c.fills[i], 1e-5f) << i;
    EXPECT_EQ(canvas->levelGauge3->activeSelf(), c.startLevel == 0);
    EXPECT_EQ(canvas->levelGauge2->activeSelf(), c.startLevel == 1);
    // A run from level 1 crosses just one boundary, so the second marker is hidden there.
    EXPECT_EQ(canvas->levelPointSprite[1]->activeSelf(), c.startLevel == 0);
    EXPECT_EQ(canvas->levelUpRoot->activeSelf(), c.badgeOver >= 0);
    if (c.badgeOver >= 0) {
      EXPECT_FLOAT_EQ(canvas->levelUpRoot->transform().position().x,
                      MarkerX(static_cast<size_t>(c.badgeOver)));
    }
  }
}

TEST_F(LevelDisplay, BoundaryMarkersSitBetweenTheLevelsCells) {
  Launch();
  PlayAt(0, 0, 0, 4);
  // With 3 cells per level the boundaries fall after cells 2 and 5, counted from 0; with 4 per
  // level, below, the boundary falls after cell 3.
  EXPECT_FLOAT_EQ(MarkerX(0), (CellX(2) + CellX(3)) * 0.5f);
  EXPECT_FLOAT_EQ(MarkerX(1), (CellX(5) + CellX(6)) * 0.5f);
  Retry();
  PlayAt(1, 1, 0, 4);
  EXPECT_FLOAT_EQ(MarkerX(0), (CellX(3) + CellX(4)) * 0.5f);
}

TEST_F(LevelDisplay, OnlyEnteringPlayRedrawsTheGaugeFromTheCurrentGauge) {
  Launch();
  PlayAt(0, 0, 2, 4);
  // Changed without raising the event, so a redraw can come only from the state changes that
  // follow.
  gm->holeSubLevel = 4;
  gm->SetState(GameState::END);
  EXPECT_NEAR(Fills()[1], 0.5f, 1e-5f) << "left as it was outside play";
  gm->SetState(GameState::PLAY);
  // 4/4 at level 0 fills all three of that level's cells, so cell 2 goes from empty to full.
  EXPECT_NEAR(Fills()[2], 1.0f, 1e-5f) << "redrawn on entering play";
}

TEST_F(LevelDisplay, ALevelUpPulsesTheCellsOfTheLevelJustCompleted) {
  Launch();
  struct Case {
    int startLevel, level;
    std::vector<int> pulsed;
  };
  // The pulsed cells belong to the level below the one reached: level 2 from start 0 pulses 3 to
  // 5, from start 1 it pulses 0 to 3. In the last case the level equals the start level, so no
  // level was completed and just the first cell pulses.
  const Case cases[] = {{0, 1, {0, 1, 2}}, {0, 2, {3, 4, 5}}, {1, 2, {0, 1, 2, 3}}, {1, 1, {0}}};
  // The hole stays put, so nothing it swallows levels it up behind the test's back.
  gm->holeSpeed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.startLevel) + ", level " + std::to_string(c.level));
    Retry();
    PlayAt(c.startLevel, c.level, 0, 4);
    gm->OnChangeHoleLevel.Raise();
    // Each pulse starts 0.15 s after the one before and peaks within its 0.5 s.
    RunFor(0.15f * static_cast<float>(c.pulsed.size() - 1) + 0.3f);
    for (size_t i = 0; i < canvas->levelGaugeImage.size(); ++i) {
      const bool pulsed =
          std::find(c.pulsed.begin(), c.pulsed.end(), static_cast<int>(i)) != c.pulsed.end();
      const eng::Vec3 s = canvas->levelGaugeImage[i]->transform().localScale();
      if (pulsed) {
        EXPECT_GT(s.y, 1.05f) << "cell " << i;
      } else {
        EXPECT_FLOAT_EQ(s.y, 1.0f) << "cell " << i;
      }
      // The pulse stretches cells in height alone; their width stays fixed.
      EXPECT_FLOAT_EQ(s.x, 1.0f) << "cell " << i;
    }
    RunFor(2.5f);
    for (const auto& cell : canvas->levelGaugeImage)
      EXPECT_NEAR(cell->transform().localScale().y, 1.0f, 1e-4f) << "back to size after 4 passes";
  }
}

TEST_F(LevelDisplay, ALevelUpShowsAShortCueWithTheBadgeOfTheLevelReached) {
  Launch();
  gm->holeSpeed = 0;
  eng::GameObject* cue = canvas->levelUpCue.Get();
  ASSERT_NE(cue, nullptr);
  // One badge for each level that can be reached by levelling up, so level 1 uses index 0 and
  // level 2 index 1.
  ASSERT_EQ(canvas->levelUpCueSprite.size(), 2u);
  EXPECT_FALSE(cue->activeSelf()) << "hidden until a level-up";
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    PlayAt(0, level, 0, 4);
    gm->OnChangeHoleLevel.Raise();
    RunFor(0.5f);
    EXPECT_TRUE(cue->activeInHierarchy());
    EXPECT_NEAR(cue->transform().localScale().x, 1.0f, 0.05f);
    EXPECT_EQ(canvas->levelUpCueBadge->sprite,
              canvas->levelUpCueSprite[static_cast<size_t>(level - 1)]);
    RunFor(1.5f);
    EXPECT_FALSE(cue->activeSelf()) << "gone before the camera has settled";
    Retry();
  }
  // A level-up right before the run ends leaves no cue over the next ready screen.
  PlayAt(0, 1, 0, 4);
  gm->OnChangeHoleLevel.Raise();
  // No frame runs between the event and the lost run, so the cue is cut off at its very start. The
  // further two seconds show that no delayed step brings it back.
  Retry();
  EXPECT_FALSE(cue->activeSelf());
  RunFor(2.0f);
  EXPECT_FALSE(cue->activeSelf());
}

TEST_F(LevelDisplay, GemCounterShowsTheSavedTotalCappedAt99999) {
  Launch();
  const std::pair<int, const char*> cases[] = {
      {0, "0"}, {4321, "4321"}, {99999, "99999"}, {123456, "99999"}};
  for (const auto& [gems, shown] : cases) {
    save->gem = 0;
    // The text is read with no frame in between, so the counter has to update within this call.
    save->AddGem(gems);
    EXPECT_EQ(canvas->gemText->text, shown) << gems;
  }
}

TEST_F(LevelDisplay, TheDeathMessageShowsTheHoleSizeInWholeMetres) {
  Launch();
  const std::pair<float, const char*> cases[] = {
      {12.6f, "You reached 13m"}, {12.4f, "You reached 12m"}, {2.0f, "You reached 2m"}};
  for (const auto& [size, message] : cases) {
    Retry();
    gm->StartStage();
    gm->holeStartSize = size;
    // Level and gauge at zero leave the hole at its start size, so the message depends on that
    // value alone: 12.6 rounds up to 13, 12.4 down to 12.
    gm->holeLevel = 0;
    gm->holeSubLevel = 0;
    gm->DeathStage();
    EXPECT_EQ(canvas->deathValueText->text, message);
    EXPECT_TRUE(canvas->deathPopup->activeSelf());
    EXPECT_FALSE(canvas->levelObject->activeSelf());
  }
}

TEST_F(LevelDisplay, PopupsFollowTheGameState) {
  Launch();
  struct Shown {
    bool ready, level, death, clear, end, gems;
  };
  // Compares all six popups in every state, so one left open from the previous state fails too.
  auto check = [&](const Shown& s, const char* state) {
    SCOPED_TRACE(state);
    EXPECT_EQ(canvas->readyPopup->activeSelf(), s.ready);
    EXPECT_EQ(canvas->levelObject->activeSelf(), s.level);
    EXPECT_EQ(canvas->deathPopup->activeSelf(), s.death);
    EXPECT_EQ(canvas->clearPopup->activeSelf(), s.clear);
    EXPECT_EQ(canvas->endPopup->activeSelf(), s.end);
    EXPECT_EQ(canvas->gemPopup->activeSelf(), s.gems);
  };
  check({true, false, false, false, false, true}, "READY");
  gm->StartStage();
  check({false, true, false, false, false, false}, "PLAY");
  gm->SetState(GameState::END);
  check({false, false, false, false, true, false}, "END");
  EXPECT_FALSE(canvas->clearButton->gameObject().activeSelf());
  EXPECT_FALSE(canvas->rankBackImage->gameObject().activeSelf());
  gm->SetState(GameState::END_SCENE);
  check({false, false, false, true, true, true}, "END_SCENE");
  EXPECT_TRUE(canvas->clearButton->gameObject().activeSelf());
  EXPECT_TRUE(canvas->rankBackImage->gameObject().activeSelf());
}

TEST_F(LevelDisplay, ProgressBarAndNextStageIconFollowTheHoleAlongTheCourse) {
  Launch();
  EXPECT_EQ(canvas->levelCurrentText->text, std::to_string(gm->GetCurrentStage()));
  EXPECT_EQ(canvas->levelNextText->text, std::to_string(gm->GetCurrentStage() + 1));
  const std::vector<float> e = canvas->levelProgressEndZ;
  ASSERT_EQ(e.size(), 3u);
  EXPECT_GT(e[0], 0.0f);
  EXPECT_LT(e[0], e[1]);
  EXPECT_LT(e[1], e[2]);

  gm->StartStage();
  RunFor(1.0f);
  const float fill = canvas->levelProgressImage->fillAmount();
  EXPECT_GT(fill, 0.0f);
  // Each level takes a third of the bar, and after one second the hole is still within the first.
  EXPECT_LT(fill, 1.0f / 3.0f);
  EXPECT_EQ(canvas->levelNextImage->sprite, canvas->levelNextSprite[0]);

  // The marker keeps to the hole's screen X at once.
  Hole* hole = gm->GetHoleObject();
  const eng::Vec3 h = hole->transform().position();
  // The marker follows the hole's near edge, half its size back along z from the centre, projected
  // through the main camera.
  const eng::Vec3 screen = gm->GetCameraControl()->GetMainCamera()->WorldToScreenPoint(
      {h.x, h.y, h.z - gm->GetHoleSize() * 0.5f});
  EXPECT_NEAR(canvas->levelHoleTarget->transform().position().x, screen.x, 1.0f);

  // Past the last obstacle of level 2 the icon and the number's colour switch once.
  const float z = hole->transform().position().z;
  // Only the last end lies behind the hole; the first two stay ahead, so the switch must come from
  // the third value.
  canvas->levelProgressEndZ = {z + 50, z + 60, z - 1};
  RunFor(0.1f);
  EXPECT_EQ(canvas->levelNextImage->sprite, canvas->levelNextSprite[1]);
  const eng::Color passed = Util::ToColor("#2B2B28");
  EXPECT_EQ(canvas->levelNextText->color, passed);

  // A retry has to undo the switch as well as empty the bar.
  Retry();
  EXPECT_EQ(canvas->levelNextImage->sprite, canvas->levelNextSprite[0]);
  EXPECT_EQ(canvas->levelNextText->color, Util::ToColor("#F37200"));
  EXPECT_FLOAT_EQ(canvas->levelProgressImage->fillAmount(), 0.0f);
}

}  // namespace
