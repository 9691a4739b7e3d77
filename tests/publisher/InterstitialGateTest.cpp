/*
 * Tests the time gate that stands between a request for an interstitial and the ad manager. Time
 * is moved by setting the real clock, and a request counts as passed when it causes a call on the
 * fake ad SDK. The end of an interstitial or a reward restarts the wait, while a pass by itself
 * does not.
 */
#include <gtest/gtest.h>

#include "publisher/AdsManager.h"
#include "publisher/TimeInterstitialShower.h"
#include "support/LogCapture.h"
#include "tests/publisher/AdsPublisherFixture.h"

namespace {

using Larkspur::TimeInterstitialShower;

// The gate in front of a prepared ad manager whose interstitial is loaded; the real
// clock starts at 100 s and the gate's first frame sets its reference there.
class InterstitialGateTest : public publisher_test::PublisherTest {
 protected:
  void SetUp() override {
    Create<Larkspur::AdsManager>();
    ads->FinishInitialization();
    RunFor(6.5f);
    ads->FinishInterstitialLoad(true);
    gate = Create<TimeInterstitialShower>({}, "Gate");
    Frames(1);
    // Drops the calls made during set-up, so the tests can compare the whole call list with what
    // their own requests caused.
    ads->ClearCalls();
  }
  // Requests at `secondsAfterReference`; true when the request reached the ad manager.
  bool RequestAt(double secondsAfterReference) {
    realNow = 100 + secondsAfterReference;
    const size_t before = ads->calls.size();
    gate->CheckTimeAndShowInterstitial("IS");
    // Any new SDK call counts, so a request that only leads to a load is a pass as well.
    return ads->calls.size() > before;
  }
  TimeInterstitialShower* gate = nullptr;
};

TEST_F(InterstitialGateTest, RequestPassesOnlyStrictlyAfterTheInterval) {
  ASSERT_EQ(gate->interval, 30.0f);
  EXPECT_FALSE(RequestAt(29.9));
  EXPECT_FALSE(RequestAt(30.0));
  EXPECT_TRUE(RequestAt(30.1));
  EXPECT_EQ(ads->calls, std::vector<std::string>{"ShowInterstitial:unit-is"});
}

TEST_F(InterstitialGateTest, IntervalZeroPassesOnceAnyRealTimeHasGone) {
  gate->SetInterval(0);
  // Zero seconds elapsed is not more than an interval of zero, so the comparison stays strict here
  // too.
  EXPECT_FALSE(RequestAt(0));
  EXPECT_TRUE(RequestAt(0.001));
}

TEST_F(InterstitialGateTest, EndOfInterstitialOrRewardRestartsTheInterval) {
  for (bool reward : {false, true}) {
    SCOPED_TRACE(reward);
    // The reference moves to 150, which is 50 s after the fixture's start. A request at 180 is
    // exactly 30 s later and is refused; one at 180.1 passes. The second round sets the clock back
    // to 150 and restarts from there.
    realNow = 150;
    if (reward)
      ads->FireReward();
    else
      ads->FireInterstitialHidden();
    EXPECT_FALSE(RequestAt(50 + 30));
    EXPECT_TRUE(RequestAt(50 + 30.1));
  }
}

TEST_F(InterstitialGateTest, PassingWritesOneLineAndRefusingNone) {
  LogCapture log;
  RequestAt(10);
  EXPECT_EQ(log.Count("====Interval  "), 0u);
  RequestAt(31);
  EXPECT_EQ(log.Count("====Interval  "), 1u);
  EXPECT_TRUE(log.Contains("====Interval  31"));
}

TEST_F(InterstitialGateTest, PassWithNothingLoadedLeavesTheGateOpen) {
  ads->interstitialReady = false;
  EXPECT_TRUE(RequestAt(31));
  EXPECT_EQ(ads->calls, std::vector<std::string>{"LoadInterstitial:unit-is"});
  // Half a second after the first pass a second one succeeds, because no interstitial ended in
  // between to restart the interval.
  EXPECT_TRUE(RequestAt(31.5));
}

TEST_F(InterstitialGateTest, GameTimeDoesNotCount) {
  scene.time().timeScale = 4;
  // Scene time runs on while realNow stays at 100, so the request below sees one second elapsed.
  RunFor(100);
  EXPECT_FALSE(RequestAt(1));
}

TEST_F(InterstitialGateTest, SecondGateRemovesItself) {
  eng::Ref<TimeInterstitialShower> second(Create<TimeInterstitialShower>({}, "Gate 2"));
  Frames(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(TimeInterstitialShower::Instance, gate);
}

using UnconfiguredGateTest = publisher_test::PublisherTest;

TEST_F(UnconfiguredGateTest, StaysShutUntilAnIntervalIsSet) {
  auto settings = publisher_test::CompleteSettings();
  settings.interstitialInterval.reset();
  Larkspur::PublisherSettings::Install(settings);
  Create<Larkspur::AdsManager>();
  ads->FinishInitialization();
  RunFor(6.5f);
  ads->FinishInterstitialLoad(true);
  auto* gate = Create<TimeInterstitialShower>({}, "Gate");
  Frames(1);
  ads->ClearCalls();
  // Even 1000 s is not enough without an interval. Once 5 is set, the same elapsed time counts and
  // the next request passes without the clock moving.
  realNow += 1000;
  gate->CheckTimeAndShowInterstitial("IS");
  EXPECT_TRUE(ads->calls.empty());
  gate->SetInterval(5);
  gate->CheckTimeAndShowInterstitial("IS");
  EXPECT_EQ(ads->calls, std::vector<std::string>{"ShowInterstitial:unit-is"});
}

}  // namespace
