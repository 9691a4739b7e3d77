/*
 * Gathers the device's ids for the access report. The advertising id comes through initialize:
 * whichever way the platform answers, RequestAdvertisingIDCallback stores the id, records the
 * tracking choice, raises the ready flag and then calls the listener. The custom user id does not
 * wait for that; CustomUser takes it from the preferences, or makes and saves one. The object must
 * already be owned by a shared_ptr when initialize runs, or the answer finds nobody to deliver to.
 */
#include "publisher/TidemarkIdentifier.h"

#include <chrono>

#include <spdlog/spdlog.h>

#include "engine/core/Md5.h"
#include "engine/platform/DeviceIds.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "publisher/Tidemark.h"

namespace Larkspur {

namespace {

// Only the form MakeCustomUserId writes: a damaged store may hold any bytes under the key,
// and those would be sent in every record.
bool IsCustomUserId(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

Identifier::Identifier(OnIdentifierReady onReady) : onIdentifierReady(std::move(onReady)) {}

void Identifier::initialize() {
  // Held weakly, so a late answer neither keeps this object alive nor touches it after its
  // destruction.
  std::weak_ptr<Identifier> self = weak_from_this();
  auto answer = [self](const eng::AdvertisingIdAnswer& a) {
    if (auto me = self.lock()) me->RequestAdvertisingIDCallback(a.advertisingId, a.trackingEnabled);
  };
  auto ids = eng::Platform::Find<eng::DeviceIds>();
  // A refused request brings no answer, so the callback is run here with an empty id and tracking
  // off.
  if (!ids || !ids->RequestAdvertisingId(answer)) RequestAdvertisingIDCallback({}, false);
}

void Identifier::RequestAdvertisingIDCallback(const std::string& advertisingId,
                                              bool trackingEnabled) {
  // The first answer counts; the listener is therefore called at most once.
  if (isIdentifierReady) return;
  forAdvertising = advertisingId;
  SetTrackingEnabled(trackingEnabled);
  isIdentifierReady = true;
  if (onIdentifierReady) onIdentifierReady();
}

std::string Identifier::ForVendor() const {
  auto ids = eng::Platform::Find<eng::DeviceIds>();
  return ids ? ids->DeviceUniqueIdentifier() : std::string();
}

std::string Identifier::CustomUser() const {
  eng::Prefs& prefs = eng::Prefs::Default();
  std::string id = prefs.GetString(kPrefCustomUserId);
  if (IsCustomUserId(id)) return id;
  if (!id.empty()) spdlog::warn("The stored user id is damaged; a new one is made");
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(Tidemark::Now().time_since_epoch());
  id = MakeCustomUserId(ForVendor(), now.count());
  prefs.SetString(kPrefCustomUserId, id);
  prefs.Save();
  return id;
}

bool Identifier::TrackingEnabled() const {
  return eng::Prefs::Default().GetInt(kPrefTrackingEnabled, 1) == 1;
}

void Identifier::SetTrackingEnabled(bool enabled) {
  eng::Prefs& prefs = eng::Prefs::Default();
  prefs.SetInt(kPrefTrackingEnabled, enabled ? 1 : 0);
  prefs.Save();
}

std::string Identifier::MakeCustomUserId(std::string_view deviceId, int64_t unixSeconds) {
  // Device "abc" at second 1000 hashes "abc1000".
  return eng::Md5Hex(std::string(deviceId) + std::to_string(unixSeconds));
}

}  // namespace Larkspur
