/*
 * Checks the desktop ad mediation on its own, without a scene, by moving a hand-held clock and
 * comparing the notifications it sends. Make builds an instance reading that clock and subscribes
 * to its events, Advance moves time and polls, and the results gather in one ordered list of
 * strings. Tests that need a running SDK call Initialise first, which also empties the list so
 * that only later events are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/AdMediationDesktop.h"
#include "support/LogCapture.h"

namespace {

using eng::AdMediationDesktop;

const std::string kKey(86, 'k');

// The desktop stand-in on a clock the test moves; everything it says is recorded.
class DesktopAdsTest : public ::testing::Test {
 protected:
  double now = 0;
  std::vector<std::string> heard;
  std::vector<eng::Subscription> subs;

  // The clock is the fixture's now, so nothing falls due until Advance moves it. Listening starts
  // before the instance is returned, so no event is missed.
  std::unique_ptr<AdMediationDesktop> Make(double fillFailureRate, uint32_t seed = 7) {
    AdMediationDesktop::Options o;
    o.seed = seed;
    o.fillFailureRate = fillFailureRate;
    o.clock = [this] { return now; };
    auto ads = std::make_unique<AdMediationDesktop>(o);
    Listen(*ads);
    return ads;
  }
  void Listen(AdMediationDesktop& ads) {
    // Builds a handler that takes the ad unit and ignores whatever arguments follow, so one helper
    // fits events with different signatures. A loaded interstitial for unit "is" is recorded as
    // "IS loaded:is".
    auto note = [this](std::string what) {
      return [this, what](const std::string& unit, const auto&...) {
        heard.push_back(what + ":" + unit);
      };
    };
    subs.push_back(ads.OnSdkInitializedEvent.Subscribe([this] { heard.push_back("init"); }));
    subs.push_back(ads.OnInterstitialLoadedEvent.Subscribe(note("IS loaded")));
    subs.push_back(ads.OnInterstitialLoadFailedEvent.Subscribe(note("IS failed")));
    subs.push_back(ads.OnInterstitialAdFailedToDisplayEvent.Subscribe(note("IS display failed")));
    subs.push_back(ads.OnInterstitialHiddenEvent.Subscribe(note("IS hidden")));
    subs.push_back(ads.OnInterstitialAdRevenuePaidEvent.Subscribe(note("IS paid")));
    subs.push_back(ads.OnRewardedAdLoadedEvent.Subscribe(note("RV loaded")));
    subs.push_back(ads.OnRewardedAdReceivedRewardEvent.Subscribe(note("RV reward")));
    subs.push_back(ads.OnRewardedAdHiddenEvent.Subscribe(note("RV hidden")));
    subs.push_back(ads.OnRewardedAdRevenuePaidEvent.Subscribe(note("RV paid")));
    subs.push_back(ads.OnBannerAdRevenuePaidEvent.Subscribe(note("BN paid")));
  }
  // Moves in steps of 0.1 s and polls after each one, so events come in the order they fall due,
  // as in a frame loop. The clock stops at the end time or less than one step past it.
  void Advance(AdMediationDesktop& ads, double seconds) {
    for (double end = now + seconds; now < end;) {
      now += 0.1;
      ads.Poll();
    }
  }
  void Initialise(AdMediationDesktop& ads) {
    // The key has to be set before InitializeSdk, which does not complete without one.
    ads.SetSdkKey(kKey);
    ads.InitializeSdk();
    Advance(ads, 2);
    heard.clear();
  }
};

TEST_F(DesktopAdsTest, NotificationsArriveOnlyThroughPollAfterTheLatency) {
  auto ads = Make(0);
  ads->SetSdkKey(kKey);
  ads->InitializeSdk();
  // The request itself reports nothing; the event waits for a Poll after the delay.
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(ads->IsInitialized());
  Advance(*ads, 2);
  EXPECT_EQ(heard, std::vector<std::string>{"init"});

  heard.clear();
  ads->LoadInterstitial("is");
  EXPECT_TRUE(heard.empty());
  Advance(*ads, 2);
  EXPECT_EQ(heard, std::vector<std::string>{"IS loaded:is"});
  EXPECT_TRUE(ads->IsInterstitialReady("is"));
}

TEST_F(DesktopAdsTest, WithoutKeyTheSdkNeverInitialises) {
  LogCapture log;
  auto ads = Make(0);
  ads->InitializeSdk();
  Advance(*ads, 5);
  EXPECT_FALSE(ads->IsInitialized());
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(log.Contains("without an SDK key"));
}

TEST_F(DesktopAdsTest, FillFailureRateDecidesLoads) {
  // A rate of 1 fails every load, as the rate of 0 in the other tests lets every load through, so
  // neither outcome hangs on the seed.
  auto always = Make(1);
  Initialise(*always);
  always->LoadInterstitial("is");
  Advance(*always, 2);
  EXPECT_EQ(heard, std::vector<std::string>{"IS failed:is"});
  EXPECT_FALSE(always->IsInterstitialReady("is"));
}

TEST_F(DesktopAdsTest, ShownInterstitialOpensPaysAndClosesOnlyOnceItsTimeIsUp) {
  auto ads = Make(0);
  Initialise(*ads);
  ads->LoadInterstitial("is");
  Advance(*ads, 2);
  heard.clear();
  ads->ShowInterstitial("is");
  // The ad counts as showing from the request, although opensAt is still ahead, and the loaded ad
  // is used up at once.
  ASSERT_TRUE(ads->Showing());
  EXPECT_GT(ads->Showing()->opensAt, now);
  EXPECT_FALSE(ads->IsInterstitialReady("is"));
  // Not yet on screen, then paid as it opens.
  ads->Close();
  // Opening lies between the two checks: nothing is reported after 0.3 s, and the payment is there
  // by 0.7 s.
  Advance(*ads, 0.3);
  EXPECT_TRUE(heard.empty());
  Advance(*ads, 0.4);
  EXPECT_EQ(heard, std::vector<std::string>{"IS paid:is"});
  // Running: a close does nothing until its time is up, and nothing closes it by itself.
  ads->Close();
  ASSERT_TRUE(ads->Showing());
  // Goes 30 seconds past the end to show that the ad stays up until Close is called.
  Advance(*ads, ads->Showing()->endsAt - now + 30);
  ASSERT_TRUE(ads->Showing());
  // The hidden event is expected directly after Close, with no Poll in between.
  ads->Close();
  EXPECT_EQ(heard, (std::vector<std::string>{"IS paid:is", "IS hidden:is"}));
  EXPECT_FALSE(ads->Showing());
}

TEST_F(DesktopAdsTest, RewardedVideoGrantsItsRewardOnlyWhenWatchedToTheEnd) {
  struct Case {
    double watchedPastEnd;
    std::vector<std::string> heard;
  };
  // Times are relative to the ad's end. At 0.1 s past it the reward comes before the hidden event;
  // 2 s short of it, the close still works but brings no reward.
  const Case cases[] = {
      {0.1, {"RV paid:rv", "RV reward:rv", "RV hidden:rv"}},
      {-2, {"RV paid:rv", "RV hidden:rv"}},
  };
  for (const Case& c : cases) {
    auto ads = Make(0);
    Initialise(*ads);
    ads->LoadRewardedAd("rv");
    Advance(*ads, 2);
    heard.clear();
    ads->ShowRewardedAd("rv");
    Advance(*ads, ads->Showing()->endsAt - now + c.watchedPastEnd);
    ads->Close();
    EXPECT_EQ(heard, c.heard) << "closed " << c.watchedPastEnd << " s after the end";
    EXPECT_FALSE(ads->Showing());
  }
}

TEST_F(DesktopAdsTest, ShowingWithNothingLoadedFailsToDisplay) {
  auto ads = Make(0);
  Initialise(*ads);
  ads->ShowInterstitial("is");
  Advance(*ads, 0.2);
  EXPECT_EQ(heard, std::vector<std::string>{"IS display failed:is"});
}

TEST_F(DesktopAdsTest, VisibleBannerPaysEveryRefreshUntilHidden) {
  auto ads = Make(0);
  Initialise(*ads);
  ads->CreateBanner("bn", eng::BannerPosition::BottomCenter);
  ads->ShowBanner("bn");
  Advance(*ads, 61.6);
  // Initialise emptied the list and banner payments are the only banner events recorded, so its
  // size is the number of payments.
  EXPECT_EQ(heard.size(), 3u);
  ads->HideBanner("bn");
  Advance(*ads, 60);
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(DesktopAdsTest, SameSeedSameRevenue) {
  // Each run builds a new instance but leaves the clock where the last one stopped. Equal results
  // for seed 11 therefore show that revenue follows the seed and not the time.
  auto run = [this](uint32_t seed) {
    auto ads = Make(0, seed);
    Initialise(*ads);
    std::vector<double> revenue;
    auto sub = ads->OnInterstitialAdRevenuePaidEvent.Subscribe(
        [&](const std::string&, const eng::AdInfo& info) { revenue.push_back(info.revenue); });
    for (int i = 0; i < 3; ++i) {
      ads->LoadInterstitial("is");
      Advance(*ads, 2);
      ads->ShowInterstitial("is");
      // Runs exactly to the end of the ad, since an earlier Close would be ignored and the next
      // round would start with it still showing.
      Advance(*ads, ads->Showing()->endsAt - now);
      ads->Close();
    }
    return revenue;
  };
  const auto a = run(11);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(a, run(11));
  EXPECT_NE(a, run(12));
  for (double r : a) EXPECT_GT(r, 0);
}

}  // namespace
