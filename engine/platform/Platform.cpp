/*
 * Holds the process-wide registry of services and the inert objects that take the place of missing
 * ones. Both maps are keyed by interface type and guarded by one mutex. Clear and Poll touch the
 * maps under the lock but destroy or run the services after releasing it. The four named getters
 * look up their interface and fall back to a shared object that does nothing.
 */
#include "engine/platform/Platform.h"

#include <spdlog/spdlog.h>

#include "engine/platform/AdMediation.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Attribution.h"
#include "engine/platform/SocialSdk.h"

namespace eng {

namespace {

// Accepts each call and does nothing. The readiness checks stay false, so a caller that waits for
// them does not go on to show an ad.
class AbsentAdMediation : public AdMediation {
 public:
  std::string PlatformName() const override { return "none"; }
  void SetSdkKey(const std::string&) override {}
  void SetUserId(const std::string&) override {}
  void SetHasUserConsent(bool) override {}
  void InitializeSdk() override {}
  bool IsInitialized() const override { return false; }
  void LoadInterstitial(const std::string&) override {}
  bool IsInterstitialReady(const std::string&) const override { return false; }
  void ShowInterstitial(const std::string&) override {}
  void LoadRewardedAd(const std::string&) override {}
  bool IsRewardedAdReady(const std::string&) const override { return false; }
  void ShowRewardedAd(const std::string&) override {}
  void CreateBanner(const std::string&, BannerPosition) override {}
  void ShowBanner(const std::string&) override {}
  void HideBanner(const std::string&) override {}
};

class AbsentAnalytics : public Analytics {
 public:
  void CheckAndFixDependenciesAsync(DependencyHandler) override {}
  // The app is null even though the service object itself is not.
  std::shared_ptr<const AnalyticsApp> DefaultInstance() override { return nullptr; }
  void SetUserId(const std::string&) override {}
  void LogEvent(const std::string&) override {}
  void LogEvent(const std::string&, const std::string&, const std::string&) override {}
  void LogEvent(const std::string&, const std::vector<AnalyticsParameter>&) override {}
};

class AbsentSocialSdk : public SocialSdk {
 public:
  bool IsInitialized() const override { return false; }
  void Init(std::function<void()>) override {}
  void ActivateApp() override {}
};

class AbsentAttribution : public Attribution {
 public:
  void SetCustomerUserId(const std::string&) override {}
};

// Statics in a template exist once per instantiation, so each service type has its own logged flag
// and its own fallback. The lookup is repeated on each call, so a service installed later is found
// by the next caller.
template <class T, class Absent>
std::shared_ptr<T> InstalledOrAbsent(const char* what) {
  if (auto service = Platform::Find<T>()) return service;
  static bool logged = false;
  if (!logged) spdlog::warn("platform: no {} service installed; it stays off", what);
  logged = true;
  static const auto absent = std::make_shared<Absent>();
  return absent;
}

}  // namespace

// A function-local static is built on first use, so the registry also works during static
// initialisation.
std::mutex& Platform::Mutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::type_index, std::shared_ptr<void>>& Platform::Services() {
  static std::map<std::type_index, std::shared_ptr<void>> services;
  return services;
}

std::map<std::type_index, std::shared_ptr<PolledService>>& Platform::Polled() {
  static std::map<std::type_index, std::shared_ptr<PolledService>> polled;
  return polled;
}

// The locals live outside the locked block, so the services are destroyed with the mutex free. A
// destructor that calls Platform would otherwise lock the same non-recursive mutex again.
void Platform::Clear() {
  std::map<std::type_index, std::shared_ptr<void>> services;
  std::map<std::type_index, std::shared_ptr<PolledService>> polled;
  {
    std::lock_guard lock(Mutex());
    services.swap(Services());
    polled.swap(Polled());
  }
}

// Polling a copy with the mutex free lets a service call Find, Install or Clear from its own Poll.
// The copied pointers keep a service removed meanwhile alive until the loop ends.
void Platform::Poll() {
  std::vector<std::shared_ptr<PolledService>> polled;
  {
    std::lock_guard lock(Mutex());
    for (auto& [key, service] : Polled()) polled.push_back(service);
  }
  for (auto& service : polled) service->Poll();
}

std::shared_ptr<AdMediation> Platform::Ads() {
  return InstalledOrAbsent<AdMediation, AbsentAdMediation>("ad mediation");
}

std::shared_ptr<Analytics> Platform::AnalyticsSdk() {
  return InstalledOrAbsent<Analytics, AbsentAnalytics>("analytics");
}

std::shared_ptr<SocialSdk> Platform::Social() {
  return InstalledOrAbsent<SocialSdk, AbsentSocialSdk>("social");
}

std::shared_ptr<Attribution> Platform::AttributionSdk() {
  return InstalledOrAbsent<Attribution, AbsentAttribution>("attribution");
}

}  // namespace eng
