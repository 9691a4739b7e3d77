#pragma once

#include <functional>
#include <string>

namespace eng {

// The platform's answer to an advertising-identifier request.
struct AdvertisingIdAnswer {
  std::string advertisingId;
  bool trackingEnabled = false;
  std::string error;
};

// Identifiers the platform gives the device and the application.
class DeviceIds {
 public:
  using AdvertisingIdHandler = std::function<void(const AdvertisingIdAnswer&)>;

  virtual ~DeviceIds() = default;
  // Asks for the advertising identifier; the answer arrives later on the main thread.
  // Returns false, never calling the handler, when the platform has no advertising
  // identifiers and refuses at once.
  virtual bool RequestAdvertisingId(AdvertisingIdHandler onAnswer) = 0;
  // Unique to this device (or installation) and stable across runs.
  virtual std::string DeviceUniqueIdentifier() const = 0;
  // The application's package identifier ("com.example.game").
  virtual std::string PackageIdentifier() const = 0;
};

}  // namespace eng
