/*
 * Feeds known frame times to a summary and compares its percentile answers with figures worked out
 * from the samples themselves. Large random sets test the accuracy, tiny sets test the edges, and
 * a set split in two tests that merging gives the same answers as adding everything to one
 * summary.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/wiring/FrameTimeSummary.h"
#include "engine/core/Random.h"

namespace {

// Nearest-rank percentile: rank ceil(p × n), counted from 1. For four values and p = 0.5 the rank
// is 2, which is index 1. The lower bound of 1 keeps p = 0 from reading before the first element;
// the list must not be empty.
double Exact(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t rank = std::max<size_t>(1, static_cast<size_t>(std::ceil(p * v.size())));
  return v[rank - 1];
}

TEST(FrameTimeSummary, PercentilesStayWithinOnePercentOfTheExactFigure) {
  eng::RandomStream random(3);
  struct Case {
    const char* name;
    double (*draw)(eng::RandomStream&);
  };
  const Case cases[] = {
      {"steady frames", [](eng::RandomStream& r) { return 0.4 + 0.05 * r.Value(); }},
      {"one frame in fifty stalls",
       [](eng::RandomStream& r) { return r.Value() < 0.02 ? 30.0 + r.Value() : 0.3 * r.Value(); }},
      {"spread over decades",
       [](eng::RandomStream& r) { return std::pow(10.0, 4.0 * r.Value() - 2.0); }},
  };
  for (const Case& c : cases) {
    FrameTimeSummary summary;
    std::vector<double> all;
    for (int i = 0; i < 200000; ++i) {
      all.push_back(c.draw(random));
      summary.Add(all.back());
    }
    EXPECT_EQ(summary.count(), all.size());
    for (double p : {0.01, 0.5, 0.9, 0.99, 1.0}) {
      const double exact = Exact(all, p);
      EXPECT_NEAR(summary.Percentile(p), exact, exact * 0.01) << c.name << " p" << p;
    }
  }
}

TEST(FrameTimeSummary, EdgesGiveFiguresThatWereSeen) {
  FrameTimeSummary none;
  EXPECT_EQ(none.Percentile(0.5), 0.0);

  FrameTimeSummary one;
  one.Add(16.6);
  EXPECT_DOUBLE_EQ(one.Percentile(0.5), 16.6);
  EXPECT_DOUBLE_EQ(one.Percentile(0.99), 16.6);

  // Zero, negative and broken timings land at zero; a stall beyond the scale at its top.
  FrameTimeSummary odd;
  for (double ms : {0.0, -1.0, std::nan(""), 1e9}) odd.Add(ms);
  // Three of the four samples count as zero, so rank 2 is still zero, while p = 1 asks for rank 4,
  // the stall.
  EXPECT_EQ(odd.Percentile(0.5), 0.0);
  EXPECT_DOUBLE_EQ(odd.Percentile(1.0), 1e9);
}

TEST(FrameTimeSummary, MergingEqualsAddingEverythingToOne) {
  FrameTimeSummary a, b, both;
  for (int i = 1; i <= 1000; ++i) {
    const double ms = 0.01 * i;
    (i % 3 ? a : b).Add(ms);
    both.Add(ms);
  }
  a.Merge(b);
  EXPECT_EQ(a.count(), both.count());
  for (double p : {0.1, 0.5, 0.99}) EXPECT_EQ(a.Percentile(p), both.Percentile(p));
}

}  // namespace
