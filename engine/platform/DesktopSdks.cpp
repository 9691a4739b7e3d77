#include "engine/platform/DesktopSdks.h"

#include "engine/platform/AdMediationDesktop.h"
#include "engine/platform/AnalyticsDesktop.h"
#include "engine/platform/AttributionDesktop.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SocialSdkDesktop.h"

namespace eng {

void InstallDesktopSdks(const DesktopSdkOptions& options) {
  AdMediationDesktop::Options ads;
  ads.seed = options.seed;
  ads.clock = options.clock;
  Platform::Install<AdMediation>(std::make_shared<AdMediationDesktop>(ads));
  Platform::Install<Analytics>(std::make_shared<AnalyticsDesktop>(options.dataDir));
  Platform::Install<SocialSdk>(std::make_shared<SocialSdkDesktop>());
  Platform::Install<Attribution>(std::make_shared<AttributionDesktop>());
}

}  // namespace eng
