/*
 * Creates the desktop version of each platform service and registers it with Platform under its
 * interface type, so that callers need not know the desktop classes.
 */
#include "engine/platform/DesktopSdks.h"

#include "engine/platform/AdMediationDesktop.h"
#include "engine/platform/AnalyticsDesktop.h"
#include "engine/platform/AttributionDesktop.h"
#include "engine/platform/DeviceIdsDesktop.h"
#include "engine/platform/LocaleServiceDesktop.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ReviewServiceDesktop.h"
#include "engine/platform/SocialSdkDesktop.h"
#include "engine/platform/UrlOpenerDesktop.h"

namespace eng {

void InstallDesktopSdks(const DesktopSdkOptions& options) {
  // Only the seed and clock are passed on. Latency, fill failures, auto-close and banner refresh
  // keep the defaults of Options, such as closing after 3 seconds.
  AdMediationDesktop::Options ads;
  ads.seed = options.seed;
  // If this is empty, the mediation counts from its own construction on the steady clock.
  ads.clock = options.clock;
  Platform::Install<AdMediation>(std::make_shared<AdMediationDesktop>(ads));
  // The analytics file goes into dataDir, which DeviceIdsDesktop is given as well.
  Platform::Install<Analytics>(std::make_shared<AnalyticsDesktop>(options.dataDir));
  Platform::Install<SocialSdk>(std::make_shared<SocialSdkDesktop>());
  Platform::Install<Attribution>(std::make_shared<AttributionDesktop>());
  Platform::Install<ReviewService>(std::make_shared<ReviewServiceDesktop>());
  Platform::Install<LocaleService>(std::make_shared<LocaleServiceDesktop>());
  Platform::Install<DeviceIds>(
      std::make_shared<DeviceIdsDesktop>(options.dataDir, options.packageIdentifier));
  Platform::Install<UrlOpener>(std::make_shared<UrlOpenerDesktop>(options.openLinks));
}

}  // namespace eng
