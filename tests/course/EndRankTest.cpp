#include <gtest/gtest.h>

#include <string>

#include "course/CourseRig.h"
#include "engine/core/GameObject.h"

namespace course_test {
namespace {

struct RankCase {
  int endScore;
  int steps;  // rank steps handed over: end points 0 to endScore
  int tier;
  int preLit = -1;  // an end point whose effect is already on
};

class EndRankTest : public CourseTest, public ::testing::WithParamInterface<RankCase> {};

// The hole glides over the rank marks and stops centred on the one of its end
// score; every mark it reached is lit with one pulse, and the chest is the tier's.
TEST_P(EndRankTest, TheHoleStopsOnItsEndScoreAndEarnsTheTiersChest) {
  const RankCase& c = GetParam();
  CourseSpec spec;
  spec.gatePassLevel = -1;
  Launch(spec);
  SetHole(2, c.endScore);
  ASSERT_EQ(gm->GetHoleEndScore(), c.endScore);
  if (c.preLit >= 0) End()->endParticles[static_cast<size_t>(c.preLit)]->SetActive(true);
  Start();
  ASSERT_TRUE(RunUntil([&] { return gm->State() == GameState::END_SCENE; }, 30));

  const eng::Vec3 h = HolePos();
  EXPECT_EQ(h.x, 0);
  EXPECT_EQ(h.z, kFirstPointZ + kPointStep * static_cast<float>(c.endScore));
  EXPECT_EQ(LitEndEffects(), c.steps);
  for (int i = 0; i < StageCheckPoint::kEndPointCount; ++i)
    EXPECT_EQ(End()->endParticles[static_cast<size_t>(i)]->activeSelf(), i < c.steps) << i;
  EXPECT_EQ(Pulses(eng::HapticPattern::MediumImpact), c.steps - (c.preLit >= 0 ? 1 : 0));
  ASSERT_TRUE(End()->chestObject);
  EXPECT_EQ(End()->chestObject->name(), "Chest" + std::to_string(c.tier));
  EXPECT_EQ(StageCheckPoint::TierOfEndScore(c.endScore), c.tier);
}

INSTANTIATE_TEST_SUITE_P(EndScores, EndRankTest,
                         ::testing::Values(RankCase{0, 1, 0}, RankCase{3, 4, 0}, RankCase{4, 5, 1},
                                           RankCase{6, 7, 1}, RankCase{7, 8, 2},
                                           RankCase{12, 13, 2}, RankCase{6, 7, 1, 2}),
                         [](const auto& p) {
                           return "Score" + std::to_string(p.param.endScore) +
                                  (p.param.preLit >= 0 ? "OneAlreadyLit" : "");
                         });

class EndThemeTest : public CourseTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndThemeTest, OnlyTheEndThemesDecorationIsShown) {
  CourseSpec spec;
  spec.endTheme = GetParam();
  Launch(spec);
  const auto& decor = End()->endObjects;
  ASSERT_EQ(decor.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(decor[static_cast<size_t>(i)]->activeSelf(), i == GetParam()) << i;
}

INSTANTIATE_TEST_SUITE_P(Themes, EndThemeTest, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace course_test
