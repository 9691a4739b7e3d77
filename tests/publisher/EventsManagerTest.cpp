/*
 * Drives the events manager against fake SDKs and compares the exact events it reports. A manager
 * begins a dependency check when it is created, and the tests choose when and how that check is
 * answered; until the answer is Available, stage, custom and ad revenue reports go nowhere. Other
 * tests cover the social SDK start-up, the single-instance rule and the retention day, which is
 * derived from a stamp in the preference store.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/prefs/Prefs.h"
#include "publisher/AdsManager.h"
#include "publisher/EventsManager.h"
#include "publisher/Retention.h"
#include "support/LogCapture.h"
#include "tests/publisher/AdsPublisherFixture.h"

namespace {

using Larkspur::EventsManager;
using publisher_test::kCustomUserId;
using testing_support::FakeAnalytics;
using testing_support::ParameterText;

// "name: p1=v1, p2=v2" for each event, to compare whole reports at once.
std::vector<std::string> Describe(const std::vector<FakeAnalytics::Event>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) {
    std::string line = e.name + ":";
    // The separator goes in front of each parameter, a space for the first and a comma for the
    // rest, so an event without parameters stays "app_open:" with nothing after the colon.
    for (size_t i = 0; i < e.parameters.size(); ++i)
      line += (i ? ", " : " ") + e.parameters[i].name + "=" + ParameterText(e.parameters[i]);
    out.push_back(line);
  }
  return out;
}

class EventsManagerTest : public publisher_test::PublisherTest {
 protected:
  // Creation has to come first because it starts the check that is answered here. The handler has
  // run by the time the answer call returns, so callers can log at once.
  EventsManager* CreateReady() {
    EventsManager* m = Create<EventsManager>({}, "Events");
    analytics->AnswerDependencyCheck(eng::DependencyStatus::Available);
    return m;
  }
  // Drops app_open only when it is the first event; anywhere else it stays in the result and makes
  // the comparison fail.
  std::vector<std::string> EventsAfterAppOpen() {
    auto all = Describe(analytics->Events());
    if (!all.empty() && all.front() == "app_open:") all.erase(all.begin());
    return all;
  }
};

TEST_F(EventsManagerTest, FirstRunStampsDayZeroAndReportsTheTry) {
  EXPECT_FALSE(eng::Prefs::Default().HasKey("retentionStamp"));
  EventsManager* m = CreateReady();
  EXPECT_TRUE(eng::Prefs::Default().HasKey("retentionStamp"));
  m->TryStage(1);
  m->ClearStage(1);
  // Each stage call yields two events: one with the stage and retention day, then a level event
  // with the stage name alone.
  EXPECT_EQ(
      Describe(analytics->Events()),
      (std::vector<std::string>{
          "app_open:", "Try: Stage=Stage 1, Retention=Day 0", "level_start: level_name=Stage 1",
          "Clear: Stage=Stage 1, Retention=Day 0", "level_end: level_name=Stage 1"}));
}

TEST_F(EventsManagerTest, ReadinessArrivesOnAWorkerThreadWithTheCustomUserId) {
  EventsManager* m = Create<EventsManager>({}, "Events");
  EXPECT_TRUE(analytics->CheckStarted());
  // The check is pending at this point, so a started check alone must not count as ready.
  EXPECT_FALSE(m->isAnalyticsReady());
  analytics->AnswerDependencyCheck(eng::DependencyStatus::Available);
  EXPECT_TRUE(m->isAnalyticsReady());
  EXPECT_NE(analytics->HandlerThread(), std::this_thread::get_id());
  EXPECT_EQ(analytics->UserId(), kCustomUserId);
}

TEST_F(EventsManagerTest, CallsBeforeReadyAreDroppedNotQueued) {
  EventsManager* m = Create<EventsManager>({}, "Events");
  // One call of each kind is made while the check is pending: stage, custom and revenue. Only
  // app_open may appear once the answer arrives.
  m->TryStage(2);
  m->LogCustomEvent("custom", {{"a", "b"}});
  ads->FireRevenue("Banner", {"unit-bn", "Net", 0.5});
  analytics->AnswerDependencyCheck(eng::DependencyStatus::Available);
  EXPECT_EQ(Describe(analytics->Events()), std::vector<std::string>{"app_open:"});
}

TEST_F(EventsManagerTest, UnavailableAnalyticsLogsOneErrorAndStaysOff) {
  LogCapture log;
  EventsManager* m = Create<EventsManager>({}, "Events");
  analytics->AnswerDependencyCheck(eng::DependencyStatus::UnavailableMissing);
  // Reports made after the failed check must add neither events nor further errors, hence the
  // count of exactly one.
  m->TryStage(1);
  ads->FireRevenue("Interstitial", {"unit-is", "Net", 0.5});
  EXPECT_TRUE(analytics->Events().empty());
  EXPECT_EQ(log.CountAt(spdlog::level::err, "UnavailableMissing"), 1u);
}

TEST_F(EventsManagerTest, ImpressionsCarryFormatPlacementAndRevenue) {
  EventsManager* m = CreateReady();
  m->rewardedPlacement = "double-gems";
  // No interstitial was shown through an ad manager here, so its placement falls back to "IS". The
  // rewarded one takes the manager's field, and the banner has no ad_placement entry at all.
  ads->FireRevenue("Interstitial", {"unit-is", "NetA", 0.25});
  ads->FireRevenue("Rewarded", {"unit-rv", "NetB", 0.5});
  ads->FireRevenue("Banner", {"unit-bn", "NetC", 0.125});
  EXPECT_EQ(EventsAfterAppOpen(),
            (std::vector<std::string>{
                "ad_impression: ad_platform=FakeMediation, ad_source=NetA, ad_format=Interstitial, "
                "ad_placement=IS, currency=USD, value=0.25",
                "ad_impression: ad_platform=FakeMediation, ad_source=NetB, ad_format=Rewarded "
                "Video, ad_placement=double-gems, currency=USD, value=0.5",
                "ad_impression: ad_platform=FakeMediation, ad_source=NetC, ad_format=Banner, "
                "currency=USD, value=0.125"}));
  const auto events = analytics->Events();
  // The text comparison above cannot tell a number from a string, so the type of the last
  // parameter, value, is checked separately.
  EXPECT_TRUE(std::holds_alternative<double>(events.back().parameters.back().value));
}

TEST_F(EventsManagerTest, InterstitialImpressionNamesThePlacementOfTheLastShow) {
  auto* adsManager = Create<Larkspur::AdsManager>();
  CreateReady();
  ads->FinishInitialization();
  RunFor(6.5f);
  ads->FinishInterstitialLoad(true);
  adsManager->ShowInterstitial("stage-3");
  ads->FireRevenue("Interstitial", {"unit-is", "Net", 0.1});
  const auto events = analytics->Events();
  // An interstitial impression has six parameters in a fixed order: platform, source, format,
  // placement, currency, value. Index 3 is therefore the placement, and the size check keeps that
  // index valid.
  ASSERT_EQ(events.back().parameters.size(), 6u);
  EXPECT_EQ(ParameterText(events.back().parameters[3]), "stage-3");
}

TEST_F(EventsManagerTest, CustomEventSendsEachEntryAsText) {
  EventsManager* m = CreateReady();
  // The entries go in as b, a and are expected as a, b, so the order of the report is by key and
  // not by how the caller wrote them.
  m->LogCustomEvent("shop", {{"b", "2"}, {"a", "1"}});
  EXPECT_EQ(EventsAfterAppOpen(), std::vector<std::string>{"shop: a=1, b=2"});
}

TEST_F(EventsManagerTest, SocialSdkIsActivatedWhenInitialised) {
  // One row of the table: the state of the SDK before the manager wakes, the outcome of its
  // initialisation, and the expected number of init calls, activations and logged failures.
  struct Case {
    bool alreadyInitialised;
    bool initSucceeds;
    int inits;
    int activations;
    size_t failureLines;
  };
  for (const Case c :
       {Case{true, true, 0, 1, 0}, Case{false, true, 1, 1, 0}, Case{false, false, 1, 0, 1}}) {
    // Gives each row its own number in a failure message: 3 for {true, true}, 1 for {false, true}
    // and 0 for {false, false}.
    SCOPED_TRACE(c.alreadyInitialised * 2 + c.initSucceeds);
    // The previous row's manager must be gone, or the next would count as a duplicate. The fake is
    // then reset by assignment, which keeps the object the registry already points to.
    scene.DestroyAll();
    *social = testing_support::FakeSocialSdk();
    social->initialized = c.alreadyInitialised;
    LogCapture log;
    Create<EventsManager>({}, "Events");
    // An SDK that was ready beforehand gets no init call, so there is no pending callback to
    // finish.
    if (!c.alreadyInitialised) social->FinishInit(c.initSucceeds);
    EXPECT_EQ(social->initCalls, c.inits);
    EXPECT_EQ(social->activateCalls, c.activations);
    EXPECT_EQ(log.Count("social SDK failed"), c.failureLines);
  }
}

TEST_F(EventsManagerTest, DuplicateDestroysItsWholeObject) {
  EventsManager* first = Create<EventsManager>({}, "Events");
  LogCapture log;
  Create<EventsManager>({}, "Events 2");
  // The duplicate's object is looked up only after a frame, which gives its removal time to
  // happen.
  Frames(1);
  EXPECT_EQ(scene.Find("Events 2"), nullptr);
  EXPECT_EQ(EventsManager::Instance, first);
  EXPECT_TRUE(log.Contains(
      "Duplicate EventsManager! Please make sure to keep only one object in the game"));
}

// The manager's day comes from the stamp in the store and the injected clock.
TEST_F(EventsManagerTest, RetentionDayFollowsTheStoredStamp) {
  using namespace std::chrono;
  const auto day0 = sys_days(2025y / 1 / 10) + 15h;
  Larkspur::Retention::Clock clock{[&] { return system_clock::time_point(day0); },
                                   [](sys_seconds) { return seconds(0); }};
  // This temporary is built only for its side effect of storing the stamp for 10 January. The
  // clock then moves three days on to 13 January, so the manager finds the existing stamp and
  // reports Day 3.
  Larkspur::Retention(eng::Prefs::Default(), clock);
  clock.now = [&] { return system_clock::time_point(day0 + days(3)); };
  // The clock is set in the setup callback because that runs before the component wakes.
  EventsManager* m =
      Create<EventsManager>([&](EventsManager& e) { e.retentionClock = clock; }, "Events");
  analytics->AnswerDependencyCheck(eng::DependencyStatus::Available);
  m->TryStage(7);
  EXPECT_EQ(EventsAfterAppOpen().front(), "Try: Stage=Stage 7, Retention=Day 3");
}

}  // namespace
