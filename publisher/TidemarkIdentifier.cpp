/*
 * Gathers the device's identifiers and keeps two values in the preferences: the custom user id and
 * the tracking flag. initialize() leads to RequestAdvertisingIDCallback() either through the
 * platform's answer or directly, and that call stores the results before it reports readiness.
 * CustomUser() needs no such step: it hashes the vendor id and the current time when nothing is
 * stored.
 */
#include "publisher/TidemarkIdentifier.h"

#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include <chrono>

#include "engine/platform/DeviceIds.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "publisher/Tidemark.h"

namespace Larkspur {

namespace {

std::string Md5Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xf];
  }
  return hex;
}

}  // namespace

Identifier::Identifier(OnIdentifierReady onReady) : onIdentifierReady(std::move(onReady)) {}

void Identifier::initialize() {
  std::weak_ptr<Identifier> self = weak_from_this();
  // The weak pointer lets a late answer find the Identifier gone and do nothing. It works only if
  // a shared_ptr owns the object when initialize() runs.
  auto answer = [self](const eng::AdvertisingIdAnswer& a) {
    if (auto me = self.lock()) me->RequestAdvertisingIDCallback(a.advertisingId, a.trackingEnabled);
  };
  auto ids = eng::Platform::Find<eng::DeviceIds>();
  if (!ids || !ids->RequestAdvertisingId(answer)) RequestAdvertisingIDCallback({}, false);
}

void Identifier::RequestAdvertisingIDCallback(const std::string& advertisingId,
                                              bool trackingEnabled) {
  // The first answer wins: a repeat changes neither the id nor the stored flag, and the ready
  // callback runs once.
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
  if (!id.empty()) return id;
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(Tidemark::Now().time_since_epoch());
  // Device id "ab" at second 100 hashes "ab100". A failed digest gives an empty id, which is not
  // saved, so the next call tries again.
  id = MakeCustomUserId(ForVendor(), now.count());
  if (id.empty()) {
    spdlog::error("[TIDEMARK] MD5 is not available here; the custom user id stays empty");
    return id;
  }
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
  return Md5Hex(std::string(deviceId) + std::to_string(unixSeconds));
}

}  // namespace Larkspur
