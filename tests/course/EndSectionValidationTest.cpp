#include <gtest/gtest.h>

#include <string>

#include "course/CourseRig.h"

namespace course_test {
namespace {

struct BrokenEnd {
  const char* name;
  CourseSpec spec;
  const char* expected;  // what the refusal must name
};

CourseSpec With(void (*change)(CourseSpec&)) {
  CourseSpec s;
  change(s);
  return s;
}

class EndSectionValidationTest : public CourseTest,
                                 public ::testing::WithParamInterface<BrokenEnd> {};

// A stage whose end would fail half-way through a won run is refused when it
// loads, naming the stage and what is missing; nothing of it is kept or saved.
TEST_P(EndSectionValidationTest, ABrokenEndIsRefusedWhenTheStageLoads) {
  const BrokenEnd& c = GetParam();
  Launch(c.spec);
  EXPECT_EQ(gm->GetStageObject(), nullptr);
  EXPECT_NE(gm->State(), GameState::READY);
  const std::string& error = gm->GetStageError();
  EXPECT_NE(error.find("stage 1 ("), std::string::npos) << error;
  EXPECT_NE(error.find(c.expected), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Missing, EndSectionValidationTest,
    ::testing::Values(BrokenEnd{"TwelveEndPoints", With([](CourseSpec& s) { s.endPoints = 12; }),
                                "endPoints has 12 end points, needs 13"},
                      BrokenEnd{"EndPointWithoutRank",
                                With([](CourseSpec& s) { s.rankOnEveryPoint = false; }),
                                "Check Point/End/Points/P5\" (endPoints[5]) has no child \"Rank\""},
                      BrokenEnd{"FewerEffectsThanPoints",
                                With([](CourseSpec& s) { s.endEffects = 12; }),
                                "endParticles has 12 effects for 13 end points"},
                      BrokenEnd{"NoChests", With([](CourseSpec& s) { s.chests = false; }),
                                "chest template \"Prefabs/Chest0\" is missing"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace course_test
