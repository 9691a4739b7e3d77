/*
 * Checks that eng::Random hands out named streams whose numbers follow from the seed, the stream's
 * name and the part last seeded, whatever was drawn before. The tests draw from two generators, or
 * from one before and after reseeding, and compare whole runs of raw values. References taken from
 * Stream are kept across later calls, so the tests also rely on a stream staying where it is.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/Random.h"

namespace {

// Takes the stream by reference, so each call moves it on by n; a later call on the same stream
// goes on from there unless it was reseeded.
std::vector<uint64_t> Draw(eng::RandomStream& s, int n) {
  std::vector<uint64_t> out;
  for (int i = 0; i < n; ++i) out.push_back(s.Next());
  return out;
}

TEST(Random, AStreamDependsOnlyOnTheSeedAndItsOwnName) {
  eng::Random quiet(7);
  const auto alone = Draw(quiet.Stream("obstacle set-up"), 20);

  eng::Random busy(7);
  Draw(busy.Stream("promotion draw"), 5);
  // This reference is held while the loop below asks for new streams by name, so it must stay
  // valid as they are added.
  eng::RandomStream& setUp = busy.Stream("obstacle set-up");
  std::vector<uint64_t> interleaved;
  for (int i = 0; i < 20; ++i) {
    interleaved.push_back(setUp.Next());
    busy.Stream("effects").Next();
    busy.Stream("stream " + std::to_string(i)).Next();
  }
  EXPECT_EQ(alone, interleaved);

  eng::Random otherSeed(8);
  EXPECT_NE(Draw(otherSeed.Stream("obstacle set-up"), 20), alone);
  EXPECT_NE(Draw(quiet.Stream("effects"), 20), Draw(busy.Stream("gem burst"), 20));
}

TEST(Random, ReseedingRestartsStreamsAlreadyHandedOut) {
  eng::Random random(3);
  eng::RandomStream& s = random.Stream("gem burst");
  const auto first = Draw(s, 10);
  random.Seed(3);
  EXPECT_EQ(Draw(s, 10), first);
  EXPECT_EQ(&random.Stream("gem burst"), &s);
}

// A stage attempt restarts the streams from the seed and the attempt's numbers: the
// attempt draws the same however much was drawn before it, and another attempt or
// another seed draws otherwise.
TEST(Random, APartDrawsTheSameWhateverCameBeforeIt) {
  eng::Random fresh(9);
  fresh.SeedPart({3, 1});
  const auto alone = Draw(fresh.Stream("effects"), 10);

  eng::Random played(9);
  eng::RandomStream& effects = played.Stream("effects");
  Draw(effects, 7);
  Draw(played.Stream("gem burst"), 3);
  played.SeedPart({2, 1});
  Draw(effects, 5);
  played.SeedPart({3, 1});
  // The fresh generator made its stream after SeedPart and this one made it long before, so a part
  // has to reach streams already handed out as well as later ones.
  EXPECT_EQ(Draw(effects, 10), alone);

  played.SeedPart({3, 2});
  EXPECT_NE(Draw(effects, 10), alone) << "the next attempt draws anew";
  played.SeedPart({1, 3});
  const auto swapped = Draw(effects, 10);
  played.SeedPart({3, 1});
  EXPECT_NE(Draw(effects, 10), swapped) << "the order of the numbers counts";
  eng::Random otherSeed(10);
  otherSeed.SeedPart({3, 1});
  EXPECT_NE(Draw(otherSeed.Stream("effects"), 10), alone);
  played.Seed(9);
  EXPECT_EQ(Draw(effects, 10), Draw(eng::Random(9).Stream("effects"), 10))
      << "seeding again leaves the part";
}

TEST(Random, ForksDependOnTheKeyNotOnDrawsAlreadyMade) {
  eng::Random random(5);
  eng::RandomStream& s = random.Stream("obstacle set-up");
  eng::RandomStream before = s.Fork("/Stage#0/Obstacles#4/Barrel 0#0");
  Draw(s, 100);
  eng::RandomStream after = s.Fork("/Stage#0/Obstacles#4/Barrel 0#0");
  EXPECT_EQ(Draw(before, 10), Draw(after, 10));
  eng::RandomStream sibling = s.Fork("/Stage#0/Obstacles#4/Barrel 0#1");
  EXPECT_NE(Draw(sibling, 10), Draw(after, 10));
}

TEST(Random, RangesStayInsideTheirBoundsAndReachBothEnds) {
  eng::RandomStream s(11);
  std::set<int> ints;
  float lowest = 1, highest = 0;
  for (int i = 0; i < 20000; ++i) {
    // The integer range leaves out its upper bound, so -1 to 2 yields -1, 0 and 1; the float range
    // below may return its upper bound.
    const int n = s.Range(-1, 2);
    ASSERT_GE(n, -1);
    ASSERT_LT(n, 2);
    ints.insert(n);
    const float v = s.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    const float r = s.Range(2.0f, 4.0f);
    ASSERT_GE(r, 2.0f);
    ASSERT_LE(r, 4.0f);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  EXPECT_EQ(ints, (std::set<int>{-1, 0, 1}));
  EXPECT_LT(lowest, 0.01f);
  EXPECT_GT(highest, 0.99f);
  EXPECT_EQ(s.Range(4, 4), 4) << "an empty range gives its start";
  EXPECT_EQ(s.Range(0.0f, 0.0f), 0.0f);
}

}  // namespace
