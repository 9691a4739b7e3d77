#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Attribution.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SocialSdk.h"
#include "engine/prefs/Prefs.h"
#include "publisher/PublisherSettings.h"
#include "publisher/Tidemark.h"
#include "support/FakeAdsMediation.h"
#include "support/FakeAnalytics.h"
#include "support/FakeAttribution.h"
#include "support/FakeSocialSdk.h"
#include "support/SceneFixture.h"

namespace publisher_test {

inline const std::string kSdkKey(86, 'K');
inline const std::string kCustomUserId = "0123456789abcdef0123456789abcdef";

// Account settings as a complete publisher.json would give them.
inline Larkspur::PublisherSettings CompleteSettings() {
  Larkspur::PublisherSettings s;
  s.adSdkKey = kSdkKey;
  s.AOS_IS_AdUnitID = "unit-is";
  s.AOS_RV_AdUnitID = "unit-rv";
  s.AOS_BN_AdUnitID = "unit-bn";
  s.interstitialInterval = 30;
  // No access report leaves a test.
  s.accessTestEndpoint.reset();
  return s;
}

// A headless scene with fake SDKs installed, the real preference store in a
// temporary folder, and a real clock the test sets.
class PublisherTest : public testing_support::SceneTest {
 protected:
  PublisherTest() {
    eng::Prefs::OpenDefault(data.path()).SetString("PREF_IDCU", kCustomUserId);
    eng::Platform::Install<eng::AdMediation>(ads);
    eng::Platform::Install<eng::Analytics>(analytics);
    eng::Platform::Install<eng::SocialSdk>(social);
    eng::Platform::Install<eng::Attribution>(attribution);
    Larkspur::PublisherSettings::Install(CompleteSettings());
    scene.time().realClock = [this] { return realNow; };
  }
  ~PublisherTest() override {
    scene.DestroyAll();
    Larkspur::Tidemark::Shutdown(0);
    eng::Platform::Clear();
    Larkspur::PublisherSettings::Reset();
    eng::Prefs::CloseDefault();
  }

  // A component on a new object, with `setup` run on it before it wakes.
  template <class T>
  T* Create(const std::function<void(T&)>& setup = {}, const std::string& name = "Publisher") {
    eng::GameObject* go = scene.CreateObject(name);
    go->SetActive(false);
    T* c = go->AddComponent<T>();
    if (setup) setup(*c);
    go->SetActive(true);
    return c;
  }

  testing_support::TempDir data;
  double realNow = 100;
  std::shared_ptr<testing_support::FakeAdsMediation> ads =
      std::make_shared<testing_support::FakeAdsMediation>();
  std::shared_ptr<testing_support::FakeAnalytics> analytics =
      std::make_shared<testing_support::FakeAnalytics>();
  std::shared_ptr<testing_support::FakeSocialSdk> social =
      std::make_shared<testing_support::FakeSocialSdk>();
  std::shared_ptr<testing_support::FakeAttribution> attribution =
      std::make_shared<testing_support::FakeAttribution>();
};

}  // namespace publisher_test
