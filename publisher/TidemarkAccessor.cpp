/*
 * Sends the access record through the running scene's HTTP system. Access compares the stored date
 * with today's, which also settles the access type, then the record is turned into bytes and
 * posted. A success stores the date; a failure waits and posts the same bytes again until the
 * retry limit. The reply handler and the wait hold the object weakly, so it must be owned by a
 * shared_ptr, and its destruction ends the chain quietly.
 */
#include "publisher/TidemarkAccessor.h"

#include <spdlog/spdlog.h>

#include <ctime>

#include "engine/core/Scene.h"
#include "engine/net/HttpSystem.h"
#include "engine/platform/DeviceIds.h"
#include "engine/platform/LocaleService.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RuntimePlatform.h"
#include "engine/prefs/Prefs.h"
#include "publisher/PublisherSettings.h"
#include "publisher/Tidemark.h"
#include "publisher/TidemarkAccessData.h"
#include "publisher/TidemarkIdentifier.h"

namespace Larkspur {

namespace {

// Endpoints and error texts come from files and servers: a log line shows their start.
constexpr size_t kLoggedLength = 200;

std::string Shortened(const std::string& text) {
  if (text.size() <= kLoggedLength) return text;
  return text.substr(0, kLoggedLength) + "... (" + std::to_string(text.size()) + " characters)";
}

std::string FailureReason(const eng::HttpResult& result) {
  if (result.networkError) return result.error.empty() ? "no response" : Shortened(result.error);
  return "HTTP " + std::to_string(result.status);
}

}  // namespace

Accessor::Accessor(std::shared_ptr<const Identifier> identifier)
    : identifier_(std::move(identifier)) {
  spdlog::info("[TIDEMARK] ACCESSOR");
  const PublisherSettings& settings = PublisherSettings::Get();
  if (eng::RuntimePlatform::Current().IsPhone()) {
    RETRY_THRESHOLD = kPhoneRetryThreshold;
    // An unset endpoint becomes an empty URL, which CreateFormAndPostV2 takes as nothing to send.
    URL = settings.accessEndpoint.value_or("");
    return;
  }
  RETRY_THRESHOLD = kOtherRetryThreshold;
  URL = settings.accessTestEndpoint.value_or("");
  eng::Prefs& prefs = eng::Prefs::Default();
  // Only an existing entry is overwritten: until a report has been delivered there is none and the
  // run reports "install"; after that "TEST" equals no date and the run reports "access".
  if (prefs.HasKey(kPrefLastAccessDate)) {
    prefs.SetString(kPrefLastAccessDate, kTestDate);
    prefs.Save();
  }
}

std::string Accessor::TodayText() {
  const std::time_t now = std::chrono::system_clock::to_time_t(Tidemark::Now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

// Also sets isInstall, which CreateFormAndPostV2 reads, so it must run first. Any other date
// counts as not today, even a later one after the clock was set back.
bool Accessor::DidAccessToday() {
  const std::string last = eng::Prefs::Default().GetString(kPrefLastAccessDate, kNeverAccessed);
  isInstall = last == kNeverAccessed;
  return TodayText() == last;
}

void Accessor::Access() {
  const bool accessedToday = DidAccessToday();
  spdlog::info("[TIDEMARK] Did Access Today? {}", accessedToday ? "True" : "False");
  if (!accessedToday) CreateFormAndPostV2();
}

void Accessor::CreateFormAndPostV2() {
  if (URL.empty()) {
    spdlog::warn("[TIDEMARK] no access endpoint is set; the access report is not sent");
    return;
  }
  spdlog::info("[TIDEMARK] Posting V2 {}", Shortened(URL));
  auto locale = eng::Platform::Find<eng::LocaleService>();
  auto ids = eng::Platform::Find<eng::DeviceIds>();
  AccessData data;
  data.cc = locale ? locale->RegionCode() : "";
  data.platform = std::string(eng::RuntimePlatform::Current().Name());
  data.packageName = ids ? ids->PackageIdentifier() : "";
  data.cuid = identifier_->CustomUser();
  data.idfv = identifier_->ForVendor();
  data.idfa = identifier_->TrackingEnabled() ? identifier_->ForAdvertising() : "";
  data.accessType = isInstall ? "install" : "access";
  const std::string json = data.ToJson();
  bodyBuffer.assign(json.begin(), json.end());
  PostAccessV2();
}

void Accessor::PostAccessV2() {
  // Without a scene the attempt ends here and no retry is scheduled.
  eng::Scene* scene = eng::Scene::Current();
  if (!scene) {
    spdlog::error("[TIDEMARK] no running scene to send the access report from");
    return;
  }
  std::weak_ptr<Accessor> self = weak_from_this();
  // Set before the call, so that a handler run inside Post could still clear it.
  postInFlight_ = true;
  scene->System<eng::HttpSystem>().http().Post(
      URL, bodyBuffer, {{"Content-Type", "application/json"}},
      [self](const eng::HttpResult& result) {
        if (auto me = self.lock()) me->OnPostCompleted(result);
      },
      Tidemark::options().http);
}

void Accessor::OnPostCompleted(const eng::HttpResult& result) {
  postInFlight_ = false;
  if (result.Succeeded()) {
    spdlog::info("[TIDEMARK] SUCCESSFUL: {}", result.status);
    eng::Prefs& prefs = eng::Prefs::Default();
    // Written only on success, so an undelivered report leaves the old date in place.
    prefs.SetString(kPrefLastAccessDate, TodayText());
    prefs.Save();
    bodyBuffer.clear();
    return;
  }
  // With a limit of 3, the first post and three retries must fail before this returns, four posts
  // in all; a phone's limit of 10 allows eleven.
  if (retryCount >= RETRY_THRESHOLD) return;
  ++retryCount;
  // Away from the publisher's servers nothing answers, and that is no fault of the
  // game: the first failure is one line, the retries and their reasons are for debugging.
  if (retryCount == 1)
    spdlog::info("[TIDEMARK] ERROR: {}; the access report is tried again", result.status);
  else
    spdlog::debug("[TIDEMARK] ERROR: {}", result.status);
  spdlog::debug("[TIDEMARK] {} failed: {}", Shortened(URL), FailureReason(result));
  if (eng::Scene* scene = eng::Scene::Current())
    scene->sequences().Start(nullptr, RetryAfterDelay(weak_from_this()));
}

// Real seconds: a paused game (time scale 0) still retries.
eng::Sequence Accessor::RetryAfterDelay(std::weak_ptr<Accessor> self) {
  // The weak pointer is taken by value, so the waiting coroutine holds its own copy and does not
  // depend on the caller's temporary.
  co_await eng::WaitRealSeconds{kRetryDelaySeconds};
  if (auto me = self.lock()) me->PostAccessV2();
}

}  // namespace Larkspur
