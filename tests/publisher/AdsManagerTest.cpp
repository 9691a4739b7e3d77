/*
 * Checks how the ads manager drives the ad SDK, using a fake that records each request as text and
 * answers only when a test tells it to. Creating the manager configures the SDK,
 * FinishInitialization starts the staggered preparation of the three formats, and the Finish and
 * Fire calls play the SDK's later replies. Tests clear the recorded calls between stages so that
 * exact comparisons cover just the step in question.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "publisher/AdUnitID.h"
#include "publisher/AdsManager.h"
#include "publisher/EventsManager.h"
#include "support/LogCapture.h"
#include "tests/publisher/AdsPublisherFixture.h"

namespace {

using Larkspur::AdLoadingOrder;
using Larkspur::AdsManager;
using publisher_test::kCustomUserId;
using publisher_test::kSdkKey;

// Adds to the publisher fixture a way to create the manager with a given loading order and to
// measure, in game time, when it next makes a certain request.
class AdsManagerTest : public publisher_test::PublisherTest {
 protected:
  AdsManager* CreateManager(AdLoadingOrder order = AdLoadingOrder::Banner_Inter_Reward) {
    return Create<AdsManager>([order](AdsManager& m) { m.adLoadingOrder = order; });
  }
  // Runs frames until the fake has heard `call` once more; the game seconds it took.
  double SecondsUntil(const std::string& call, double limit = 40) {
    // Only requests made after this point count, so one already made by the triggering call is
    // missed. Time is measured in whole frames, which is why callers allow 0.05 s.
    const size_t before = ads->Count(call);
    const double start = scene.time().time;
    while (ads->Count(call) == before && scene.time().time - start < limit) Frames(1);
    // At the limit the result is -1, which is far from any expected delay and fails the caller's
    // comparison.
    return ads->Count(call) > before ? scene.time().time - start : -1;
  }
  // The SDK reports itself ready and the preparation sequence has prepared everything.
  void InitialiseAndPrepare() {
    ads->FinishInitialization();
    // The steps fall at 0, 3 and 6 seconds, so 6.5 takes in the last. The interstitial and
    // rewarded loads are then requested but still unanswered, ready for a test to finish.
    RunFor(6.5f);
  }
};

TEST_F(AdsManagerTest, CreationConfiguresTheSdkWithKeyUserIdAndConsent) {
  CreateManager();
  EXPECT_EQ(attribution->customerUserIds, std::vector<std::string>{kCustomUserId});
  // The whole list is compared, so the key, user id and consent must all reach the SDK before it
  // is initialised.
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"SetSdkKey", "SetUserId:" + kCustomUserId,
                                                  "SetHasUserConsent:true", "InitializeSdk"}));
  EXPECT_EQ(ads->sdkKey, kSdkKey);
}

TEST_F(AdsManagerTest, WithoutSdkKeyAdsStayOffAndTheGameRuns) {
  auto settings = publisher_test::CompleteSettings();
  settings.adSdkKey.reset();
  Larkspur::PublisherSettings::Install(settings);
  LogCapture log;
  AdsManager* m = CreateManager();
  EXPECT_EQ(ads->Count("InitializeSdk"), 0u);
  EXPECT_EQ(ads->Count("SetSdkKey"), 0u);
  EXPECT_TRUE(log.Contains("\"adSdkKey\""));
  m->ShowInterstitial("IS");
  m->ShowRewardedVideo([] {}, "RV");
  EXPECT_FALSE(m->IsInterstitialReady());
  // One warning for each of the two show requests; asking whether an ad is ready adds none.
  EXPECT_EQ(log.Count("must be initialised"), 2u);
  Frames(10);
}

// Each order prepares its three formats at 0, 1 and 2 times the delay after the SDK
// reports itself initialised.
TEST_F(AdsManagerTest, PreparationFollowsTheOrderWithTheDelayBetweenSteps) {
  const std::string banner = "CreateBanner:unit-bn@bottom-centre";
  const std::string inter = "LoadInterstitial:unit-is";
  const std::string reward = "LoadRewardedAd:unit-rv";
  struct Case {
    AdLoadingOrder order;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {AdLoadingOrder::Banner_Inter_Reward, {banner, inter, reward}},
      {AdLoadingOrder::Banner_Reward_Inter, {banner, reward, inter}},
      {AdLoadingOrder::Inter_Reward_Banner, {inter, reward, banner}},
      {AdLoadingOrder::Inter_Banner_Reward, {inter, banner, reward}},
      {AdLoadingOrder::Reward_Inter_Banner, {reward, inter, banner}},
      {AdLoadingOrder::Reward_Banner_Inter, {reward, banner, inter}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.order));
    // The previous manager must be gone, or the new one would find an existing instance and remove
    // itself.
    scene.DestroyAll();
    ads->ClearCalls();
    CreateManager(c.order);
    // Drops the configuration calls made on creation, leaving only what initialisation triggers.
    ads->ClearCalls();
    ads->FinishInitialization();
    // The first format is prepared within the notification itself, with no frame run in between.
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"SetHasUserConsent:true", c.steps[0]}));
    // Each measurement starts where the one before ended, so both gaps are 3 s rather than 3 and
    // 6.
    EXPECT_NEAR(SecondsUntil(c.steps[1]), 3.0, 0.05);
    EXPECT_NEAR(SecondsUntil(c.steps[2]), 3.0, 0.05);
  }
}

TEST_F(AdsManagerTest, FailedInterstitialLoadsRetryAfterGrowingDelays) {
  CreateManager();
  InitialiseAndPrepare();
  const std::string load = "LoadInterstitial:unit-is";
  // The wait doubles with each failure in a row. The first failure answers the load left open by
  // the preparation, and each later one answers the retry just measured.
  for (double expected : {2.0, 4.0, 8.0, 16.0}) {
    ads->FinishInterstitialLoad(false);
    EXPECT_NEAR(SecondsUntil(load), expected, 0.05);
  }
  // A success resets the wait: the next failure retries after 2 s, not 32.
  ads->FinishInterstitialLoad(true);
  ads->FinishInterstitialLoad(false);
  EXPECT_NEAR(SecondsUntil(load), 2.0, 0.05);
}

TEST_F(AdsManagerTest, FailedRewardedLoadsRetryAfterGrowingDelays) {
  CreateManager();
  InitialiseAndPrepare();
  const std::string load = "LoadRewardedAd:unit-rv";
  for (double expected : {2.0, 4.0, 8.0}) {
    ads->FinishRewardedLoad(false);
    EXPECT_NEAR(SecondsUntil(load), expected, 0.05);
  }
  // Rewarded ads go back to 2 s after a success as well, instead of going on to 16.
  ads->FinishRewardedLoad(true);
  ads->FinishRewardedLoad(false);
  EXPECT_NEAR(SecondsUntil(load), 2.0, 0.05);
}

TEST_F(AdsManagerTest, BannerAskedForBeforeItExistsIsShownOnceCreated) {
  AdsManager* m = CreateManager(AdLoadingOrder::Inter_Reward_Banner);
  m->ShowBanner();
  EXPECT_EQ(ads->Count("ShowBanner:unit-bn"), 0u);
  ads->FinishInitialization();
  // With the banner last in the order its step falls at 6 s, so 5.9 is just before it and 6.1 just
  // after. The early request must be remembered until then.
  RunFor(5.9f);
  EXPECT_EQ(ads->Count("ShowBanner:unit-bn"), 0u);
  RunFor(0.2f);
  EXPECT_EQ(ads->Count("CreateBanner:unit-bn@bottom-centre"), 1u);
  EXPECT_EQ(ads->Count("ShowBanner:unit-bn"), 1u);
  m->HideBannder();
  EXPECT_FALSE(ads->bannerVisible);
}

class InterstitialShowTest : public AdsManagerTest {
 protected:
  // Leaves a manager whose first interstitial load is still unanswered, with the panel hidden and
  // the recorded calls empty. A test that needs a loaded ad finishes that load itself.
  void SetUp() override {
    panel = scene.CreateObject("Loading");
    panel->SetActive(false);
    manager = Create<AdsManager>([this](AdsManager& m) { m.pannelLoading = panel; });
    InitialiseAndPrepare();
    ads->ClearCalls();
  }
  eng::GameObject* panel = nullptr;
  AdsManager* manager = nullptr;
};

TEST_F(InterstitialShowTest, NothingLoadedShowsNoPanelAndStartsALoad) {
  manager->ShowInterstitial("IS");
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(ads->calls, std::vector<std::string>{"LoadInterstitial:unit-is"});
}

TEST_F(InterstitialShowTest, LoadedInterstitialShowsWithThePanelAndItsPlacement) {
  // The manager passes the placement on to this component, so it has to exist before the ad is
  // shown.
  auto* events = Create<Larkspur::EventsManager>({}, "Events");
  ads->FinishInterstitialLoad(true);
  manager->ShowInterstitial("stage-change");
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(events->interstitialPlacement, "stage-change");
  EXPECT_EQ(ads->calls, std::vector<std::string>{"ShowInterstitial:unit-is"});
}

TEST_F(InterstitialShowTest, EndOrDisplayFailureHidesThePanelAndLoadsTheNext) {
  // The second pass finishes the load that the end of the first pass started, so it also shows
  // that the manager can go round again.
  for (bool displayFails : {false, true}) {
    SCOPED_TRACE(displayFails);
    ads->ClearCalls();
    ads->FinishInterstitialLoad(true);
    manager->ShowInterstitial("IS");
    ASSERT_TRUE(panel->activeSelf());
    if (displayFails)
      ads->FireInterstitialDisplayFailed();
    else
      ads->FireInterstitialHidden();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(ads->calls,
              (std::vector<std::string>{"ShowInterstitial:unit-is", "LoadInterstitial:unit-is"}));
  }
}

TEST_F(AdsManagerTest, RewardedVideoNotReadyLoadsAndDropsItsCallback) {
  AdsManager* m = CreateManager();
  InitialiseAndPrepare();
  ads->ClearCalls();
  // The first request finds nothing loaded, so its callback is dropped and must not run when a
  // later video pays out.
  int first = 0, second = 0;
  m->ShowRewardedVideo([&] { ++first; }, "RV");
  EXPECT_EQ(ads->calls, std::vector<std::string>{"LoadRewardedAd:unit-rv"});
  ads->FinishRewardedLoad(true);
  m->ShowRewardedVideo([&] { ++second; }, "RV");
  EXPECT_EQ(ads->Count("ShowRewardedAd:unit-rv"), 1u);
  ads->FireReward();
  // A repeated reward for the same video must not run the callback twice.
  ads->FireReward();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  ads->FireRewardedHidden();
  // One load came from the request that found nothing ready, the other from the video closing.
  EXPECT_EQ(ads->Count("LoadRewardedAd:unit-rv"), 2u);
}

TEST_F(AdsManagerTest, SecondManagerRemovesItselfWithoutReconfiguringTheSdk) {
  AdsManager* first = CreateManager();
  AdsManager* second = CreateManager();
  // The reference turns false once its object is gone, so it can be tested after the frame where
  // the raw pointer could not.
  eng::Ref<AdsManager> secondRef(second);
  Frames(1);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(AdsManager::Instance, first);
  EXPECT_EQ(ads->Count("InitializeSdk"), 1u);
  EXPECT_EQ(attribution->customerUserIds.size(), 1u);
}

TEST_F(AdsManagerTest, MoreThanOneUnitIdAssetLeavesTheIdsEmpty) {
  // Both are kept in locals so that they still exist when the manager looks for them. With two to
  // choose from it takes neither, and the ids stay empty.
  auto a = Larkspur::AdUnitID::Create();
  auto b = Larkspur::AdUnitID::Create();
  a->AOS_IS_AdUnitID = b->AOS_IS_AdUnitID = "loaded-is";
  LogCapture log;
  CreateManager();
  InitialiseAndPrepare();
  EXPECT_TRUE(log.Contains("There should only be 1 Ad unit ID object"));
  EXPECT_TRUE(log.Contains(
      "Trying to initialize <color=blue>Interstitial</color> Ad with EMPTY Ad Unit ID!"));
  EXPECT_TRUE(
      log.Contains("Trying to initialize <color=blue>Banner</color> Ad with EMPTY Ad Unit ID!"));
  EXPECT_EQ(ads->Count("LoadInterstitial:loaded-is"), 0u);
}

TEST_F(AdsManagerTest, ASingleLoadedUnitIdAssetIsUsed) {
  auto only = Larkspur::AdUnitID::Create();
  only->AOS_IS_AdUnitID = "loaded-is";
  CreateManager();
  InitialiseAndPrepare();
  // The asset's id is used in place of the "unit-is" seen in the other tests.
  EXPECT_EQ(ads->Count("LoadInterstitial:loaded-is"), 1u);
}

// Asking for an interstitial before the SDK is ready prepares interstitials again
// when it is; their handlers must still run once per notification.
TEST_F(AdsManagerTest, EarlyLoadDoesNotDoubleTheInterstitialHandlers) {
  AdsManager* m = CreateManager();
  m->LoadInterstitialAtFirst();
  InitialiseAndPrepare();
  ads->ClearCalls();
  ads->FinishInterstitialLoad(false);
  // Just past the first retry at 2 s. A handler that ran twice would count two failures, and show
  // up as an extra load or a longer wait.
  RunFor(2.1f);
  EXPECT_EQ(ads->calls, std::vector<std::string>{"LoadInterstitial:unit-is"});
}

TEST_F(AdsManagerTest, OperationsBeforeInitialisationWarnAndDoNothing) {
  LogCapture log;
  AdsManager* m = CreateManager();
  // Removes the configuration calls, so anything recorded from here on comes from the three
  // operations below.
  ads->ClearCalls();
  m->ShowInterstitial("IS");
  m->ShowRewardedVideo(nullptr, "RV");
  m->LoadBannerAtFirst();
  EXPECT_TRUE(ads->calls.empty());
  EXPECT_EQ(log.Count("must be initialised"), 3u);
  EXPECT_FALSE(m->IsInterstitialReady());
  EXPECT_FALSE(m->IsRewardedReady());
}

}  // namespace
