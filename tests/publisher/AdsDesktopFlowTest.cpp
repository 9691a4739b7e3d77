/*
 * Runs the publisher's ad and analytics components against the desktop SDKs, from loading an
 * interstitial to its line in the analytics file. Two clocks drive it: the SDKs follow the scene's
 * unscaled time, which RunFor advances, while the scene's real clock returns realNow, which the
 * test sets by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/platform/DesktopSdks.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "publisher/AdsManager.h"
#include "publisher/EventsManager.h"
#include "publisher/PublisherSettings.h"
#include "publisher/Tidemark.h"
#include "publisher/TimeInterstitialShower.h"
#include "support/SceneFixture.h"
#include "tests/publisher/AdsPublisherFixture.h"

namespace {

// The publisher components on the desktop stand-ins: an interstitial that passes the
// gate is shown, closes by itself, restarts the interval and is reported with its
// revenue in analytics.jsonl.
class DesktopFlowTest : public testing_support::SceneTest {
 protected:
  // Preferences, settings and SDKs are all in place before a test creates its first component.
  DesktopFlowTest() {
    eng::Prefs::OpenDefault(data.path()).SetString("PREF_IDCU", publisher_test::kCustomUserId);
    Larkspur::PublisherSettings::Install(publisher_test::CompleteSettings());
    eng::InstallDesktopSdks({data.path(), 3, [this] { return scene.time().unscaledTime; }});
    scene.time().realClock = [this] { return realNow; };
  }
  // The components go first, while the platform, settings and preferences they were created with
  // still exist.
  ~DesktopFlowTest() override {
    scene.DestroyAll();
    Larkspur::Tidemark::Shutdown(0);
    eng::Platform::Clear();
    Larkspur::PublisherSettings::Reset();
    eng::Prefs::CloseDefault();
  }
  // Reads the whole file afresh, one JSON object per line, so the count covers the test so far. A
  // missing file gives an empty list.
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
};

TEST_F(DesktopFlowTest, GatedInterstitialIsShownClosedAndReported) {
  auto* events = scene.CreateObject("Events")->AddComponent<Larkspur::EventsManager>();
  scene.CreateObject("Ads")->AddComponent<Larkspur::AdsManager>();
  auto* gate = scene.CreateObject("Gate")->AddComponent<Larkspur::TimeInterstitialShower>();
  // Waits up to 500 x 2 ms, one second of real time, without running a frame.
  for (int i = 0; i < 500 && !events->isAnalyticsReady(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(events->isAnalyticsReady());
  RunFor(30);
  ASSERT_TRUE(Larkspur::AdsManager::Instance->IsInterstitialReady());

  realNow = 31;
  gate->CheckTimeAndShowInterstitial("IS");
  RunFor(5);
  const auto impressions = Impressions();
  ASSERT_EQ(impressions.size(), 1u);
  EXPECT_EQ(impressions[0]["parameters"]["ad_format"], "Interstitial");
  EXPECT_EQ(impressions[0]["parameters"]["ad_placement"], "IS");
  EXPECT_EQ(impressions[0]["parameters"]["ad_platform"], "DesktopMediation");
  EXPECT_GT(impressions[0]["parameters"]["value"].get<double>(), 0);

  // The close restarted the interval; the next ad is loaded again.
  realNow = 40;
  // Only 9 seconds have passed on the real clock since the ad closed at 31, so the gate holds this
  // request back and the count stays at one.
  gate->CheckTimeAndShowInterstitial("IS");
  RunFor(5);
  EXPECT_EQ(Impressions().size(), 1u);
  EXPECT_TRUE(Larkspur::AdsManager::Instance->IsInterstitialReady());
}

}  // namespace
