#include "engine/platform/DesktopSdks.h"

#include "engine/core/Scene.h"
#include "engine/platform/AdMediationDesktop.h"
#include "engine/platform/AdMediationScreen.h"
#include "engine/platform/AnalyticsDesktop.h"
#include "engine/platform/AttributionDesktop.h"
#include "engine/platform/DeviceIdsDesktop.h"
#include "engine/platform/LocaleServiceDesktop.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ReviewDialogScreen.h"
#include "engine/platform/ReviewServiceDesktop.h"
#include "engine/platform/SocialSdkDesktop.h"
#include "engine/platform/UrlOpenerDesktop.h"
#include "engine/platform/UrlOpenerWeb.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {
// Over everything the game draws, as an SDK's own window is.
constexpr int kScreensSortingOrder = 1000;

// The screens live on one object that survives scene loads, because the services they show outlast
// a single scene.
void AttachScreens(Scene& scene, std::shared_ptr<AdMediationDesktop> ads,
                   std::shared_ptr<ReviewServiceDesktop> review) {
  GameObject* screens = scene.CreateObject("Platform Screens");
  screens->SetDontDestroyOnLoad(true);
  screens->AddComponent<Canvas>()->sortingOrder = kScreensSortingOrder;
  screens->AddComponent<AdMediationScreen>()->Show(std::move(ads));
  screens->AddComponent<ReviewDialogScreen>()->Show(std::move(review));
}

#ifdef __EMSCRIPTEN__
using SystemUrlOpener = UrlOpenerWeb;
#else
using SystemUrlOpener = UrlOpenerDesktop;
#endif
}  // namespace

void InstallDesktopSdks(const DesktopSdkOptions& options) {
  AdMediationDesktop::Options ads;
  ads.seed = options.seed;
  ads.clock = options.clock;
  auto mediation = std::make_shared<AdMediationDesktop>(ads);
  // The interface is named explicitly because Platform files a service under the type given here.
  // Left to deduction, the key would be AdMediationDesktop and Find<AdMediation>() would return
  // null. Installing again under the same interface replaces the earlier service.
  Platform::Install<AdMediation>(mediation);
  Platform::Install<Analytics>(std::make_shared<AnalyticsDesktop>(options.dataDir));
  Platform::Install<SocialSdk>(std::make_shared<SocialSdkDesktop>());
  Platform::Install<Attribution>(std::make_shared<AttributionDesktop>());
  auto review = std::make_shared<ReviewServiceDesktop>();
  Platform::Install<ReviewService>(review);
  Platform::Install<LocaleService>(std::make_shared<LocaleServiceDesktop>());
  Platform::Install<DeviceIds>(
      std::make_shared<DeviceIdsDesktop>(options.dataDir, options.packageIdentifier));
  Platform::Install<UrlOpener>(std::make_shared<SystemUrlOpener>(options.openLinks));
  // The pointers were copied into Platform above, so moving the local ones here leaves the
  // installed services in place.
  if (options.scene) AttachScreens(*options.scene, std::move(mediation), std::move(review));
}

}  // namespace eng
