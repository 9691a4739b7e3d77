/*
 * Starts the reporting parts and sends the access report once both the identifiers and the
 * referrer are ready. Either the first loaded scene or an early request for the user id triggers
 * the start, and a set identifier marks it as done. Each ready callback runs the same check, so
 * their order does not matter.
 */
#include "publisher/Tidemark.h"

#include <spdlog/spdlog.h>

#include "engine/core/SceneManager.h"
#include "engine/net/HttpSystem.h"
#include "publisher/TidemarkAccessor.h"
#include "publisher/TidemarkIdentifier.h"
#include "publisher/TidemarkReferrer.h"

namespace Larkspur {

Tidemark::Options Tidemark::options_;

std::string Tidemark::CustomUserID() {
  if (!identifier) initialize();
  return identifier->CustomUser();
}

void Tidemark::AfterSceneLoad() {
  if (!identifier) initialize();
}

void Tidemark::StartAfterFirstScene(eng::SceneManager& scenes) {
  afterFirstScene_ = scenes.firstSceneLoaded.Subscribe(&Tidemark::AfterSceneLoad);
}

void Tidemark::initialize() {
  spdlog::info("[TIDEMARK] INIT");
  // All three objects are made before either is initialized, because the callback that completes
  // the pair goes straight on to use accessor.
  identifier = std::make_shared<Identifier>(&Tidemark::OnIdentifierReady);
  referrer = std::make_shared<Referrer>(&Tidemark::OnReferrerReady);
  accessor = std::make_shared<Accessor>(identifier);
  identifier->initialize();
  referrer->initialize();
}

void Tidemark::TryToSetAccessReady() {
  if (IsReadyToAccess()) OnAccessReady();
}

bool Tidemark::IsReadyToAccess() {
  return identifier && referrer && identifier->IsIdentifierReady() && referrer->IsReferrerReady();
}

void Tidemark::OnAccessReady() {
  accessor->Access();
}

bool Tidemark::ReportInFlight() {
  return accessor && accessor->postInFlight();
}

void Tidemark::Shutdown(double drainSeconds) {
  // The wait must come before the resets: the post's handler holds the accessor weakly, so a
  // result arriving after them would go unrecorded.
  if (ReportInFlight()) {
    eng::Scene* scene = eng::Scene::Current();
    if (auto* http = scene ? scene->FindSystem<eng::HttpSystem>() : nullptr)
      http->http().Drain(drainSeconds);
  }
  afterFirstScene_.Release();
  accessor.reset();
  referrer.reset();
  identifier.reset();
}

void Tidemark::Configure(Options options) {
  options_ = std::move(options);
}

}  // namespace Larkspur
