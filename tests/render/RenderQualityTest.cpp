#include <gtest/gtest.h>

#include <vector>

#include "engine/render/RenderQuality.h"

namespace {

using eng::QualityGovernor;
using eng::RenderQuality;

// Feeds `stretches` judged stretches of frames of `ms` each; returns how often the
// quality was lowered.
int Feed(QualityGovernor& g, double ms, int stretches) {
  int lowered = 0;
  for (size_t i = 0; i < QualityGovernor::kFramesJudged * static_cast<size_t>(stretches); ++i)
    lowered += g.AddFrame(ms);
  return lowered;
}

TEST(QualityGovernorTest, LongFramesLowerTheQualityAStepAtATimeDownToLowAndNeverRaiseIt) {
  QualityGovernor g(RenderQuality::High);
  EXPECT_EQ(Feed(g, 16, 3), 0);
  EXPECT_EQ(g.quality(), RenderQuality::High);
  EXPECT_EQ(Feed(g, 40, 1), 0) << "one slow stretch may be a moment of load";
  EXPECT_EQ(Feed(g, 16, 1), 0);
  EXPECT_EQ(Feed(g, 40, 1), 0);
  EXPECT_EQ(Feed(g, 40, 1), 1) << "two in a row lower it";
  EXPECT_EQ(g.quality(), RenderQuality::Medium);
  EXPECT_EQ(Feed(g, 10, 5), 0) << "fast frames again do not bring it back";
  EXPECT_EQ(g.quality(), RenderQuality::Medium);
  EXPECT_EQ(Feed(g, 40, 4), 1);
  EXPECT_EQ(g.quality(), RenderQuality::Low);
}

TEST(QualityGovernorTest, AQualityThePlayerChoseIsKeptHoweverLongTheFrames) {
  QualityGovernor g(RenderQuality::High, true);
  EXPECT_EQ(Feed(g, 60, 6), 0);
  EXPECT_EQ(g.quality(), RenderQuality::High);
}

// The median decides: a few hitches (a level loading, a burst of swallowing) among
// fast frames cost nothing, while a stretch mostly over the limit does.
TEST(QualityGovernorTest, TheMedianOfAStretchDecidesNotItsWorstFrames) {
  struct Case {
    int slowFrames;  // of a stretch, the rest fast
    bool lowered;
  };
  for (const Case c : {Case{0, false}, Case{10, false}, Case{44, false}, Case{46, true}}) {
    SCOPED_TRACE(c.slowFrames);
    QualityGovernor g(RenderQuality::High);
    bool lowered = false;
    for (size_t i = 0; i < 2 * QualityGovernor::kFramesJudged; ++i)
      lowered |=
          g.AddFrame(static_cast<int>(i % QualityGovernor::kFramesJudged) < c.slowFrames ? 80 : 12);
    EXPECT_EQ(lowered, c.lowered);
  }
}

}  // namespace
