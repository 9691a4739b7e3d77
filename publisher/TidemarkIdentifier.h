#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Larkspur {

// The device's identifiers for the access report: the platform's device id, the
// advertising id (asked for once, answered asynchronously) and the custom user id.
class Identifier : public std::enable_shared_from_this<Identifier> {
 public:
  using OnIdentifierReady = std::function<void()>;

  static constexpr const char* kPrefCustomUserId = "PREF_IDCU";
  static constexpr const char* kPrefTrackingEnabled = "PREF_TRACKING_ENABLED";

  explicit Identifier(OnIdentifierReady onIdentifierReady);

  // Asks the platform for the advertising id; a platform without one answers at once.
  void initialize();

  bool IsIdentifierReady() const { return isIdentifierReady; }
  std::string ForVendor() const;
  const std::string& ForAdvertising() const { return forAdvertising; }
  // Made on first request and kept in the preferences ever after.
  std::string CustomUser() const;
  // True when the preference is missing.
  bool TrackingEnabled() const;
  void SetTrackingEnabled(bool enabled);

  // 32 lowercase hex digits: the MD5 of the device id followed by the seconds since 1970.
  static std::string MakeCustomUserId(std::string_view deviceId, int64_t unixSeconds);

 private:
  void RequestAdvertisingIDCallback(const std::string& advertisingId, bool trackingEnabled);

  bool isIdentifierReady = false;
  OnIdentifierReady onIdentifierReady;
  std::string forAdvertising;
};

}  // namespace Larkspur
