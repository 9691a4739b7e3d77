/*
 * Checks the process-wide service registry: an installed service is found by its interface, and a
 * lookup with nothing installed still yields a usable object. It also checks that a scene system
 * delivers the callbacks the desktop social SDK holds back.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformPump.h"
#include "engine/platform/SocialSdkDesktop.h"
#include "support/FakeAdsMediation.h"

namespace {

class PlatformRegistry : public ::testing::Test {
 protected:
  // The registry outlives a test, so a service left in it would be found by the next one.
  void TearDown() override { eng::Platform::Clear(); }
};

TEST_F(PlatformRegistry, InstalledServiceIsFoundByItsInterface) {
  auto fake = std::make_shared<testing_support::FakeAdsMediation>();
  eng::Platform::Install<eng::AdMediation>(fake);
  EXPECT_EQ(eng::Platform::Find<eng::AdMediation>(), fake);
  EXPECT_EQ(eng::Platform::Ads(), fake);
}

TEST_F(PlatformRegistry, MissingServiceIsAStandInThatNeverBecomesReady) {
  auto ads = eng::Platform::Ads();
  ASSERT_NE(ads, nullptr);
  ads->SetSdkKey("k");
  ads->InitializeSdk();
  EXPECT_FALSE(ads->IsInitialized());
  EXPECT_FALSE(ads->IsInterstitialReady("is"));
}

TEST_F(PlatformRegistry, ThePumpDeliversPendingCallbacksDuringTheFrame) {
  auto social = std::make_shared<eng::SocialSdkDesktop>();
  eng::Platform::Install<eng::SocialSdk>(social);
  eng::Scene scene;
  scene.System<eng::PlatformPump>();
  bool called = false;
  social->Init([&] { called = social->IsInitialized(); });
  // Init returns before the callback has run; the single frame below delivers it.
  EXPECT_FALSE(called);
  scene.Frame(1.0f / 60);
  EXPECT_TRUE(called);
}

}  // namespace
