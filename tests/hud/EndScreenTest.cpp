#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "hud/GameCanvas.h"
#include "hud/ShippedScene.h"
#include "obstacles/ObjectPoolTag.h"
#include "support/LogCapture.h"

namespace {

using testing_support::ShippedScene;

constexpr float kSignWidth = 120;
constexpr float kStep = 0.2f;  // the check points' and the ending's rank step time

// The end screen of the shipped scene, driven the way the check points and the
// ending drive it. The stage itself is paused, so only these calls reach the HUD.
class EndScreen : public ShippedScene {
 protected:
  void Launch() {
    ShippedScene::Launch();
    gm->StartStage();
    gm->GetStageObject()->SetActive(false);
    gm->SetEnabled(false);
  }
  // A finished run whose gauge earns `score` (the level-2 gauge has 13 steps).
  void Finish(int score, int points) {
    gm->holeLevel = 2;
    gm->holeSubLevelMaxValue[2] = 13;
    gm->holeSubLevel = score;
    gm->holePoint = points;
    ASSERT_EQ(gm->GetHoleEndScore(), score);
    gm->SetState(GameState::END);
  }
  // A road sign: an overlay element as the end points carry them.
  eng::GameObject* RoadSign(int value) {
    eng::GameObject* sign = scene().CreateObject("Rank " + std::to_string(value));
    sign->AddComponent<eng::RectTransform>()->SetSize({kSignWidth, 150});
    sign->AddComponent<eng::Image>()->sprite = "UI/Rank/Rank" + std::to_string(value);
    sign->SetActive(false);
    return sign;
  }
  // The hole rolls over the end points 0..score, one a frame, stops, and the chest lands.
  void RollOver(int score) {
    for (int v = 0; v <= score; ++v) {
      canvas->AddRankSprite(v, RoadSign(v), kStep);
      Frames(1);
    }
    canvas->EndRankSprite(kStep);
    canvas->StartEnding();
    canvas->ShowEndBanner();
    RunFor(1.0f);
    gm->SetState(GameState::END_SCENE);
  }
  std::vector<float> RowOffsets(int tier) {
    std::vector<float> out;
    const float c = canvas->rankSpriteRoot->transform().position().x;
    for (const auto& sign : canvas->rankSprite[tier])
      out.push_back(sign->transform().position().x - c);
    return out;
  }
  int StoredGems() const {
    eng::Prefs disk(data.path());
    return disk.GetInt("GEM", -1);
  }
};

struct RankCase {
  int score;
  int tier;
  std::vector<int> greyed;  // values greyed in after the chest lands
};

TEST_F(EndScreen, TheRankRowKeepsTheCurrentTiersSignsGreysInTheRestAndShowsItsBanner) {
  const RankCase cases[] = {
      {0, 0, {1, 2, 3}},          {3, 0, {}},  {4, 1, {5, 6}}, {6, 1, {}},
      {7, 2, {8, 9, 10, 11, 12}}, {12, 2, {}},
  };
  const int tierStart[] = {0, 4, 7};
  Launch();
  for (const RankCase& c : cases) {
    SCOPED_TRACE("end score " + std::to_string(c.score));
    Finish(c.score, 0);
    EXPECT_FALSE(canvas->rankBackImage->gameObject().activeSelf()) << "banner hidden on END";
    for (int t = 0; t < 3; ++t) EXPECT_TRUE(canvas->rankSprite[t].empty()) << "cleared on END";
    RollOver(c.score);

    // Before the first 0.25 s step nothing is greyed in, then one sign a step.
    const size_t roadSigns = static_cast<size_t>(c.score - tierStart[c.tier] + 1);
    RunFor(0.2f);
    EXPECT_EQ(canvas->rankSprite[c.tier].size(), roadSigns);
    RunFor(0.25f * static_cast<float>(c.greyed.size()) + 0.4f);

    const auto& row = canvas->rankSprite[c.tier];
    ASSERT_EQ(row.size(), roadSigns + c.greyed.size());
    for (size_t k = 0; k < c.greyed.size(); ++k) {
      auto* image = row[roadSigns + k]->gameObject().GetComponent<eng::Image>();
      EXPECT_EQ(image->sprite, canvas->rankFailSprite[static_cast<size_t>(c.greyed[k])]);
    }
    // Earlier tiers shrank away but stay listed; later ones never started.
    for (int t = 0; t < 3; ++t) {
      if (t < c.tier) {
        EXPECT_EQ(canvas->rankSprite[t].size(),
                  static_cast<size_t>(tierStart[t + 1] - tierStart[t]));
        for (const auto& sign : canvas->rankSprite[t])
          EXPECT_NEAR(sign->transform().localScale().x, 0.0f, 1e-4f);
      }
      if (t > c.tier) {
        EXPECT_TRUE(canvas->rankSprite[t].empty());
      }
    }
    // The finished row is centred, one sign and a tenth apart.
    const std::vector<float> offsets = RowOffsets(c.tier);
    EXPECT_NEAR(offsets.front(), -offsets.back(), 1.0f);
    for (size_t k = 1; k < offsets.size(); ++k)
      EXPECT_NEAR(offsets[k] - offsets[k - 1], 1.1f * kSignWidth, 1.0f) << k;
    EXPECT_NEAR(canvas->rankSpriteRoot->transform().localScale().x, 1.0f, 1e-4f);

    eng::Image* banner = canvas->rankBackImage.Get();
    EXPECT_TRUE(banner->gameObject().activeSelf());
    EXPECT_EQ(banner->sprite, canvas->rankBackSprite[static_cast<size_t>(c.tier)]);
    EXPECT_NEAR(banner->transform().localPosition().x, 0.0f, 1e-3f);
  }
}

TEST_F(EndScreen, ARowOfEqualSignsSitsAtATenthMoreThanASignsWidthApartAroundTheCentre) {
  Launch();
  // Offsets in sign widths for rows of two to six signs.
  const std::vector<std::vector<float>> expected = {
      {-0.55f, 0.55f},
      {-1.1f, 0, 1.1f},
      {-1.65f, -0.55f, 0.55f, 1.65f},
      {-2.2f, -1.1f, 0, 1.1f, 2.2f},
      {-2.75f, -1.65f, -0.55f, 0.55f, 1.65f, 2.75f},
  };
  for (const auto& want : expected) {
    SCOPED_TRACE(std::to_string(want.size()) + " signs");
    Finish(12, 0);
    // Tier 2's values, so no earlier tier is in the way.
    for (size_t k = 0; k < want.size(); ++k)
      canvas->AddRankSprite(7 + static_cast<int>(k), RoadSign(7 + static_cast<int>(k)), kStep);
    RunFor(0.5f);
    // Signs arrive with the row at 0.8 of its size; offsets are in screen pixels.
    const float w = kSignWidth * 0.8f;
    const std::vector<float> got = RowOffsets(2);
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k] * w, 0.5f) << k;
    gm->SetState(GameState::PLAY);
  }
}

TEST(CalcPos, UnequalWidthsAddHalfOfEachNeighbourPair) {
  // Three signs of widths 100, 200 and 60 around the middle one: each outer sign sits
  // half the middle sign plus half the mean of the pair away, and a tenth more.
  const std::vector<float> w = {100, 200, 60};
  EXPECT_FLOAT_EQ(::EndScreen::CalcPos(w, 0, 1, false, true, true), 1.1f * (100 + 75));
  EXPECT_FLOAT_EQ(::EndScreen::CalcPos(w, 1, 2, true, true, true), 1.1f * (100 + 65));
  EXPECT_FLOAT_EQ(::EndScreen::CalcPos(w, 2, 1, true, true, true), 0.0f);
}

TEST_F(EndScreen, EveryGemFlyingToTheCounterIsCreditedAndTheTotalSavedAfterOnePointThreeSeconds) {
  Launch();
  save->gem = 100;
  save->Save();
  Finish(5, 25);
  RollOver(5);
  std::vector<std::string> shown;
  auto watch = save->OnChangeGem.Subscribe([&] { shown.push_back(canvas->gemText->text); });

  const double start = scene().time().time;
  canvas->CreateClearGem({0, 1, 40});
  RunFor(1.15f);
  EXPECT_EQ(save->GetGem(), 125);
  ASSERT_EQ(shown.size(), 25u) << "the counter ticks once per arriving gem";
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], std::to_string(101 + i));
  // A crash now would lose this burst only: the stored total is the one before it.
  EXPECT_EQ(StoredGems(), 100);

  while (scene().time().time - start < 1.3 - 1.5 * kFrame) Frames(1);
  EXPECT_EQ(StoredGems(), 100) << "saved too early";
  Frames(2);
  EXPECT_EQ(StoredGems(), 125) << "saved 1.3 s after the gems started";

  // The gems went back to the pool; the next burst reuses them.
  auto gems = [&] {
    int n = 0;
    for (ObjectPoolTag* tag : scene().FindObjectsOfType<ObjectPoolTag>(true))
      if (tag->ResourcePath == ::EndScreen::kChestGemPath) {
        ++n;
        EXPECT_FALSE(tag->gameObject().activeSelf());
      }
    return n;
  };
  EXPECT_EQ(gems(), 25);
  canvas->CreateClearGem({0, 1, 40});
  RunFor(1.5f);
  EXPECT_EQ(gems(), 25);
  EXPECT_EQ(save->GetGem(), 150);
}

TEST_F(EndScreen, WithoutPointsNoGemFliesAndTheSaveStillComes) {
  Launch();
  Finish(0, 0);
  RollOver(0);
  save->gem = 7;
  canvas->CreateClearGem({0, 1, 40});
  RunFor(1.0f);
  for (ObjectPoolTag* tag : scene().FindObjectsOfType<ObjectPoolTag>(true))
    EXPECT_NE(tag->ResourcePath, ::EndScreen::kChestGemPath);
  EXPECT_NE(StoredGems(), 7);
  RunFor(0.4f);
  EXPECT_EQ(StoredGems(), 7);
}

}  // namespace

namespace {

TEST(EndScreenContent, AMissingUiTemplateIsNamedWhenTheOverlayLoadsAndNoSignIsMadeFromIt) {
  testing_support::TempDir assets;
  eng::Resources::SetRoot(assets.path());
  LogCapture logs;
  {
    eng::Scene scene;
    eng::GameObject* root = scene.CreateObject("Canvas");
    eng::GameObject* row = scene.CreateObject("Rank Row", &root->transform());
    auto* canvas = root->AddComponent<GameCanvas>();
    EXPECT_TRUE(logs.Contains("UI template \"Prefabs/UI/Rank Image\" is missing"));
    EXPECT_TRUE(logs.Contains("UI template \"Prefabs/UI/Chest Gem\" is missing"));
    canvas->rankSpriteRoot = row;
    canvas->AddRankSprite(5, nullptr, 0.15f);
    EXPECT_TRUE(canvas->rankSprite[1].empty());
    EXPECT_EQ(row->transform().childCount(), 0u);
  }
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
}

}  // namespace
