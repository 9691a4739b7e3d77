/*
 * Drives the publisher components on the desktop SDKs inside a headless scene, from the call that
 * asks for an ad or dialog to the tap that ends it. StartPublisher builds the publisher object and
 * lets ads load, RunFrames moves scene time, and Tap feeds pointer events through the input queue.
 * Two clocks matter: frames advance the scene and the ads, while realNow moves by hand and decides
 * when the interstitial interval is over. What the tests check is the state a player would meet:
 * the card on screen, time scale, sound, focus and button positions.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/wiring/InputRouter.h"
#include "engine/input/InputQueue.h"
#include "engine/platform/AdMediationScreen.h"
#include "engine/platform/Audio.h"
#include "engine/platform/DesktopSdks.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ReviewDialogScreen.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "publisher/AdTestScript.h"
#include "publisher/AdsManager.h"
#include "publisher/CustomReviewManager.h"
#include "publisher/EventsManager.h"
#include "publisher/PublisherSettings.h"
#include "publisher/Tidemark.h"
#include "publisher/TimeInterstitialShower.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"
#include "tests/publisher/AdsPublisherFixture.h"

namespace {

using Card = eng::AdMediationScreen::Card;

// Hears what the platform tells the app about its focus.
class FocusProbe : public eng::Component {
 public:
  const char* TypeName() const override { return "FocusProbe"; }
  void OnApplicationFocus(bool focus) override { heard.push_back(focus); }
  // Kept in order of arrival, so an ad that opens and closes reads {false, true}; a repeated
  // notification would lengthen the list and fail the comparison.
  std::vector<bool> heard;
};

// The publisher components on the desktop stand-ins, with the stand-ins' screens in
// the scene and taps going through the same input path as a finger's.
class DesktopFlowTest : public testing_support::SceneTest {
 protected:
  // Settings and preferences go in before the SDKs, and all of them before a test creates a
  // publisher component.
  DesktopFlowTest() {
    eng::Screen::ResetSize();
    eng::Prefs::OpenDefault(data.path()).SetString("PREF_IDCU", publisher_test::kCustomUserId);
    Larkspur::PublisherSettings::Install(publisher_test::CompleteSettings());
    // The clock reads unscaledTime because an open ad sets timeScale to 0. On scaled time the ad's
    // own countdown would stand still and its close button would not come up.
    eng::InstallDesktopSdks(
        {data.path(), 3, [this] { return scene.time().unscaledTime; }, "", false, &scene});
    // Running frames does not move this clock; only an assignment to realNow does, so a test picks
    // exactly when the interval has passed.
    scene.time().realClock = [this] { return realNow; };
    eng::Audio::Get().SetMuted(false);
  }
  // Components are destroyed first, while the platform, settings and preferences they may still
  // use are in place. The rest is process-wide state that would otherwise carry over into the next
  // test.
  ~DesktopFlowTest() override {
    scene.DestroyAll();
    Larkspur::Tidemark::Shutdown(0);
    eng::Platform::Clear();
    Larkspur::PublisherSettings::Reset();
    eng::Prefs::CloseDefault();
    eng::Audio::Get().SetMuted(false);
  }
  // The publisher object as the scenes have it, with a loading panel, and ads ready.
  void StartPublisher() {
    // The panel is created inactive and handed to AdsManager before the first frame runs, so a
    // test that later finds it active knows the ad flow raised it.
    eng::GameObject* publisher = scene.CreateObject("Publisher");
    events = publisher->AddComponent<Larkspur::EventsManager>();
    loading = scene.CreateObject("Loading Panel", &publisher->transform());
    loading->SetActive(false);
    ads = publisher->AddComponent<Larkspur::AdsManager>();
    ads->pannelLoading = loading;
    gate = publisher->AddComponent<Larkspur::TimeInterstitialShower>();
    probe = scene.CreateObject("Probe")->AddComponent<FocusProbe>();
    // Waits in wall-clock time without running a frame, since scene time plays no part in this
    // readiness. It gives up after 500 naps of 2 ms, about one second.
    for (int i = 0; i < 500 && !events->isAnalyticsReady(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(events->isAnalyticsReady());
    // Frame counts are written as seconds times 60, so this is 30 seconds of scene time for the
    // SDK to start and the first ads to load. realNow stays at 0 throughout.
    RunFrames(30 * 60);
    ASSERT_TRUE(ads->IsInterstitialReady());
  }
  // The router runs before each scene frame, so events queued between calls are handled in the
  // next frame. The frame number keeps counting across calls.
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) {
      router.BeforeFrame(frame++);
      scene.Frame(kFrame);
    }
  }
  // Press and release are queued together and one frame is run, so a caller can assert on the
  // result straight away.
  void Tap(eng::Vec2 point) {
    auto& input = scene.System<eng::InputQueue>();
    input.Push(eng::InputEvent::Pointer(eng::InputEvent::Type::PointerDown, point));
    input.Push(eng::InputEvent::Pointer(eng::InputEvent::Type::PointerUp, point));
    RunFrames(1);
  }
  // Averages two opposite corners, so the pivot does not matter. Corners (340, 40) and (740, 160)
  // give (540, 100). The object must have a RectTransform.
  static eng::Vec2 Centre(const eng::GameObject& obj) {
    const auto c = obj.GetComponent<eng::RectTransform>()->GetWorldCorners();
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
  }
  eng::AdMediationScreen& screen() { return *scene.FindObjectOfType<eng::AdMediationScreen>(); }
  std::string Countdown() {
    return scene.Find("Platform Screens/Test Ad/Card/Countdown")->GetComponent<eng::Text>()->text;
  }
  // Reads the log the desktop analytics write in the temporary folder, one JSON object per line,
  // and keeps the ad impressions. A line that is not valid JSON throws and fails the test.
  std::vector<nlohmann::json> Impressions() {
    std::ifstream in(data / "analytics.jsonl");
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["event"] == "ad_impression") out.push_back(j);
    }
    return out;
  }

  testing_support::TempDir data;
  double realNow = 0;
  InputRouter router{scene};
  long frame = 0;
  Larkspur::EventsManager* events = nullptr;
  Larkspur::AdsManager* ads = nullptr;
  Larkspur::TimeInterstitialShower* gate = nullptr;
  eng::GameObject* loading = nullptr;
  FocusProbe* probe = nullptr;
};

TEST_F(DesktopFlowTest, AGatedInterstitialCoversTheGameUntilItsCloseButtonIsTapped) {
  StartPublisher();
  // The configured interval is 30 seconds and the clock started at 0, so 31 is just past it.
  realNow = 31;
  gate->CheckTimeAndShowInterstitial("IS");
  // The loading panel covers the screen while the ad opens; the game still runs.
  EXPECT_TRUE(loading->activeSelf());
  EXPECT_EQ(screen().card(), Card::None);
  RunFrames(60);
  ASSERT_EQ(screen().card(), Card::Interstitial);
  EXPECT_EQ(scene.time().timeScale, 0);
  EXPECT_TRUE(eng::Audio::Get().muted());
  // Focus has been lost once and not yet regained; the matching true may come only after the
  // close.
  EXPECT_EQ(probe->heard, std::vector<bool>{false});
  const std::string details =
      scene.Find("Platform Screens/Test Ad/Card/Details")->GetComponent<eng::Text>()->text;
  EXPECT_NE(details.find("unit-is"), std::string::npos) << details;
  EXPECT_NE(details.find("Network: Desktop"), std::string::npos) << details;
  EXPECT_NE(Countdown().find("Close in"), std::string::npos);

  // No close button until its time is up: a tap where it will be does nothing.
  eng::GameObject& close = screen().closeButton()->gameObject();
  EXPECT_FALSE(close.activeSelf());
  Tap(Centre(close));
  EXPECT_EQ(screen().card(), Card::Interstitial);
  RunFrames(5 * 60);
  ASSERT_TRUE(close.activeSelf());
  Tap(Centre(close));
  EXPECT_EQ(screen().card(), Card::None);
  EXPECT_FALSE(loading->activeSelf());
  EXPECT_EQ(scene.time().timeScale, 1);
  EXPECT_FALSE(eng::Audio::Get().muted());
  EXPECT_EQ(probe->heard, (std::vector<bool>{false, true}));
  const auto impressions = Impressions();
  ASSERT_EQ(impressions.size(), 1u);
  EXPECT_EQ(impressions[0]["parameters"]["ad_placement"], "IS");

  // The close restarted the interval, and the next ad is loading.
  LogCapture log;
  // The ad closed while realNow was 31, so at 40 only 9 of the 30 seconds have gone by.
  realNow = 40;
  gate->CheckTimeAndShowInterstitial("IS");
  EXPECT_EQ(log.Count("====Interval"), 0u);
  RunFrames(5 * 60);
  EXPECT_TRUE(ads->IsInterstitialReady());
}

TEST_F(DesktopFlowTest, ASoundSwitchedOffStaysOffAfterTheAd) {
  StartPublisher();
  // Muted before the ad opens, so the ad has to put back the earlier state on closing instead of
  // simply switching the sound on.
  eng::Audio::Get().SetMuted(true);
  realNow = 31;
  gate->CheckTimeAndShowInterstitial("IS");
  RunFrames(7 * 60);
  Tap(Centre(screen().closeButton()->gameObject()));
  ASSERT_EQ(screen().card(), Card::None);
  EXPECT_TRUE(eng::Audio::Get().muted());
}

TEST_F(DesktopFlowTest, ARewardedVideoRewardsOnlyWhenWatchedToItsEnd) {
  StartPublisher();
  struct Case {
    int watchedFrames;
    int rewards;
  };
  for (const Case c : {Case{3 * 60, 0}, Case{11 * 60, 1}}) {
    // In the second round the next video starts loading only after the first one closes, so the
    // wait of up to 600 frames is needed again.
    for (int i = 0; i < 600 && !ads->IsRewardedReady(); ++i) RunFrames(1);
    ASSERT_TRUE(ads->IsRewardedReady());
    int rewards = 0;
    ads->ShowRewardedVideo([&] { ++rewards; }, "RV");
    ASSERT_EQ(screen().card(), Card::None) << "the card opens only after the SDK's moment";
    // A rewarded card can be closed early, at the price of the reward: 3 seconds is too short to
    // finish it, 11 seconds is enough.
    RunFrames(c.watchedFrames);
    ASSERT_EQ(screen().card(), Card::Rewarded);
    EXPECT_EQ(screen().finished(), c.rewards > 0);
    Tap(Centre(screen().closeButton()->gameObject()));
    EXPECT_EQ(screen().card(), Card::None);
    EXPECT_EQ(rewards, c.rewards) << "watched " << c.watchedFrames << " frames";
  }
}

TEST_F(DesktopFlowTest, TheBannerHoldsTheBottomAndTheGamesButtonsStayClearOfItOnEveryShape) {
  StartPublisher();
  // A game screen with a button held to the bottom and one held to the top.
  eng::GameObject* game = scene.CreateObject("Game Canvas");
  game->AddComponent<eng::Canvas>();
  // Both anchors are the same point, so the button keeps its 400 by 120 size and follows that
  // point as the screen changes shape.
  auto place = [&](const char* name, eng::Vec2 at, eng::Vec2 anchor) {
    eng::GameObject* obj = scene.CreateObject(name, &game->transform());
    obj->transform().SetLocalPosition({at.x, at.y, 0});
    auto* rect = obj->AddComponent<eng::RectTransform>();
    rect->SetSize({400, 120});
    rect->anchorMin = rect->anchorMax = anchor;
    return rect;
  };
  // Centred at y 100 and 120 high, its lower edge is at 100 - 60 = 40. The other button's upper
  // edge is at 1830 + 60 = 1890, which is 30 below the top of a 1920 screen.
  const eng::RectTransform* bottom = place("Next", {540, 100}, {0.5f, 0});
  const eng::RectTransform* top = place("Gear", {90, 1830}, {0, 1});
  auto bottomEdge = [&] { return bottom->GetWorldCorners()[0].y; };
  auto topEdge = [&] { return top->GetWorldCorners()[1].y; };

  ads->ShowBanner();
  for (const eng::Vec2 shape : {eng::Vec2{1080, 1920}, eng::Vec2{1080, 2520}, {3413, 1920}}) {
    SCOPED_TRACE(testing::Message() << shape.x << "x" << shape.y);
    eng::Screen::SetSize(static_cast<int>(shape.x), static_cast<int>(shape.y));
    RunFrames(1);
    ASSERT_TRUE(screen().bannerShown());
    const auto strip = scene.Find("Platform Screens/Test Banner")
                           ->GetComponent<eng::RectTransform>()
                           ->GetWorldCorners();
    EXPECT_FLOAT_EQ(strip[0].x, 0);
    EXPECT_FLOAT_EQ(strip[0].y, 0);
    EXPECT_FLOAT_EQ(strip[2].x, shape.x);
    EXPECT_FLOAT_EQ(strip[2].y, eng::AdMediationScreen::kBannerHeight);
    // The banner lifts the bottom button by its full height, while the top button keeps its 30
    // from the top edge: 2490 on the 2520 shape.
    EXPECT_FLOAT_EQ(bottomEdge(), 40 + eng::AdMediationScreen::kBannerHeight);
    EXPECT_FLOAT_EQ(topEdge(), shape.y - 30);
  }
  eng::Screen::ResetSize();
  ads->HideBannder();
  RunFrames(1);
  EXPECT_FALSE(screen().bannerShown());
  // Back at the default size with the banner hidden, both edges return to their starting values,
  // so the lift does not pile up or linger.
  EXPECT_FLOAT_EQ(bottomEdge(), 40);
  EXPECT_FLOAT_EQ(topEdge(), 1890);
}

TEST_F(DesktopFlowTest, TheRatingDialogCoversTheGameUntilAnswered) {
  auto* review = scene.CreateObject("Review")->AddComponent<Larkspur::CustomReviewManager>();
  // The dialog screen is already in the scene because the fixture gave the scene to the desktop
  // SDKs. Both rounds reuse it, which also shows that it can open again after an answer.
  auto* dialog = scene.FindObjectOfType<eng::ReviewDialogScreen>();
  struct Case {
    const char* answer;
    const char* logged;
  };
  for (const Case c : {Case{"Not Now", "not now"}, Case{"Star 5", "rated 5 of 5 stars"}}) {
    LogCapture log;
    review->StoreReview();
    RunFrames(2);
    ASSERT_TRUE(dialog->dialogOpen());
    EXPECT_EQ(scene.time().timeScale, 0);
    // A tap beside the dialog's buttons neither answers it nor reaches the game.
    Tap({20, 20});
    ASSERT_TRUE(dialog->dialogOpen());
    Tap(Centre(*scene.Find(std::string("Platform Screens/Rating Dialog/Panel/") + c.answer)));
    RunFrames(1);
    EXPECT_FALSE(dialog->dialogOpen()) << c.answer;
    EXPECT_EQ(scene.time().timeScale, 1);
    EXPECT_EQ(log.Count(c.logged), 1u);
  }
}

TEST_F(DesktopFlowTest, TheTestPanelOpensByKeyOrLongPressAndClosesByATapOutside) {
  StartPublisher();
  eng::GameObject* ready = scene.CreateObject("Ready");
  eng::GameObject* holder = scene.CreateObject("Ad Test Panel");
  holder->AddComponent<eng::Canvas>()->sortingOrder = 500;
  auto* panel = holder->AddComponent<Larkspur::AdTestScript>();
  panel->readyScreen = ready;
  RunFrames(1);
  // A point 40 in from the right and top edges, used for the long presses below.
  const eng::Vec2 corner{eng::Screen::width() - 40.0f, eng::Screen::height() - 40.0f};

  scene.System<eng::InputQueue>().Push(eng::InputEvent::KeyPress(eng::Key::T, true));
  RunFrames(1);
  ASSERT_TRUE(panel->isOpen());
  // Moving 420 up from the middle of the buttons lands on the panel's own background, clear of the
  // buttons.
  Tap(Centre(*scene.Find("Ad Test Panel/Panel/Buttons")) + eng::Vec2{0, 420});
  EXPECT_TRUE(panel->isOpen()) << "a tap on the panel itself keeps it open";
  Tap(Centre(*scene.Find("Ad Test Panel/Panel/Buttons/Banner")));
  RunFrames(1);
  EXPECT_TRUE(screen().bannerShown());
  Tap({20, 960});
  EXPECT_FALSE(panel->isOpen());

  // A long press on the corner of the ready screen opens it; a short one does not.
  struct Press {
    int frames;
    bool readyUp;
    bool opens;
  };
  // Each case changes one thing: 10 frames is too short a press, 60 frames is long enough, and the
  // same 60 frames does nothing when the ready screen is down.
  for (const Press p : {Press{10, true, false}, Press{60, true, true}, Press{60, false, false}}) {
    ready->SetActive(p.readyUp);
    RunFrames(1);
    auto& input = scene.System<eng::InputQueue>();
    input.Push(eng::InputEvent::Pointer(eng::InputEvent::Type::PointerDown, corner));
    RunFrames(p.frames);
    input.Push(eng::InputEvent::Pointer(eng::InputEvent::Type::PointerUp, corner));
    RunFrames(1);
    EXPECT_EQ(panel->isOpen(), p.opens) << p.frames << " frames, ready " << p.readyUp;
    // Closes the panel whatever the outcome, so the next case starts from a closed one.
    panel->Close();
  }
}

// A tester who asks for a rewarded video before one has loaded sees it coming, and
// one who asks where no ad can come is told so; the panel never just closes.
TEST_F(DesktopFlowTest, ARewardedVideoAskedBeforeItLoadedIsAwaitedOnThePanel) {
  StartPublisher();
  eng::GameObject* holder = scene.CreateObject("Ad Test Panel");
  holder->AddComponent<eng::Canvas>()->sortingOrder = 500;
  auto* panel = holder->AddComponent<Larkspur::AdTestScript>();
  for (int i = 0; i < 600 && !ads->IsRewardedReady(); ++i) RunFrames(1);
  // Watching the loaded one leaves none ready: the next starts loading when it closes.
  ads->ShowRewardedVideo(nullptr, "RV");
  RunFrames(60);
  Tap(Centre(screen().closeButton()->gameObject()));
  ASSERT_FALSE(ads->IsRewardedReady());

  panel->Open();
  RunFrames(1);
  Tap(Centre(*scene.Find("Ad Test Panel/Panel/Buttons/Rewarded video")));
  EXPECT_TRUE(panel->isOpen());
  EXPECT_EQ(panel->status(), Larkspur::AdTestScript::kLoadingText);
  // Rounds the panel's own waiting limit to frames, so the video has to arrive before the panel
  // would give up.
  const int waitFrames = static_cast<int>(Larkspur::AdTestScript::kRewardedWaitSeconds * 60);
  for (int i = 0; i < waitFrames && screen().card() == Card::None; ++i) RunFrames(1);
  EXPECT_EQ(screen().card(), Card::Rewarded);
  EXPECT_FALSE(panel->isOpen());
  // Closes the video so that the last check, that no card is up, speaks only for the request made
  // without a manager.
  Tap(Centre(screen().closeButton()->gameObject()));

  // Without an ad manager nothing can load.
  scene.DestroyImmediate(ads);
  RunFrames(1);
  panel->Open();
  RunFrames(1);
  Tap(Centre(*scene.Find("Ad Test Panel/Panel/Buttons/Rewarded video")));
  EXPECT_TRUE(panel->isOpen());
  EXPECT_EQ(panel->status(), Larkspur::AdTestScript::kNoVideoText);
  EXPECT_EQ(screen().card(), Card::None);
}

}  // namespace
