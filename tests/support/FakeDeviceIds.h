#pragma once

#include <string>
#include <vector>

#include "engine/platform/DeviceIds.h"

namespace testing_support {

// Device identifiers chosen by the test. Advertising-id requests are refused at once
// (as on a desktop) when `refuseAdvertisingId` is set; otherwise they wait for Answer.
class FakeDeviceIds : public eng::DeviceIds {
 public:
  bool RequestAdvertisingId(AdvertisingIdHandler onAnswer) override;
  std::string DeviceUniqueIdentifier() const override { return deviceId; }
  std::string PackageIdentifier() const override { return packageId; }

  // Answers every pending request.
  void Answer(const eng::AdvertisingIdAnswer& answer);

  std::string deviceId = "fake-device-0001";
  std::string packageId = "com.larkspur.hole.test";
  bool refuseAdvertisingId = true;
  int requestCount = 0;

 private:
  std::vector<AdvertisingIdHandler> pending_;
};

}  // namespace testing_support
