/*
 * Forwards the buttons of a test panel to the publisher singletons; a press does nothing while the
 * singleton it needs does not exist.
 */
#include "publisher/AdTestScript.h"

#include "engine/core/ComponentRegistry.h"
#include "publisher/AdsManager.h"
#include "publisher/EventsManager.h"
#include "publisher/TimeInterstitialShower.h"

namespace Larkspur {

void AdTestScript::OnClickIS() {
  // Goes through TimeInterstitialShower, not AdsManager as the other two ad buttons do, so its
  // time check applies here too.
  if (TimeInterstitialShower::Instance)
    TimeInterstitialShower::Instance->CheckTimeAndShowInterstitial("IS");
}

void AdTestScript::OnClickRV() {
  if (AdsManager::Instance) AdsManager::Instance->ShowRewardedVideo(nullptr, "RV");
}

void AdTestScript::OnClickBanner() {
  if (AdsManager::Instance) AdsManager::Instance->ShowBanner();
}

void AdTestScript::TryStage(int stageNum) {
  if (EventsManager::Instance) EventsManager::Instance->TryStage(stageNum);
}

void AdTestScript::ClearStage(int stageNum) {
  if (EventsManager::Instance) EventsManager::Instance->ClearStage(stageNum);
}

ENG_REGISTER_COMPONENT(AdTestScript)

}  // namespace Larkspur
