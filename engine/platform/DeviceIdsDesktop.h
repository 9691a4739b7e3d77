#pragma once

#include <filesystem>
#include <string>

#include "engine/platform/DeviceIds.h"

namespace eng {

// A desktop has no advertising identifier and no platform device id: the device id is
// made once per installation and kept in a file of the data folder.
class DeviceIdsDesktop : public DeviceIds {
 public:
  static constexpr const char* kIdFileName = "device-id";

  DeviceIdsDesktop(std::filesystem::path dataDir, std::string packageIdentifier);

  bool RequestAdvertisingId(AdvertisingIdHandler onAnswer) override;
  std::string DeviceUniqueIdentifier() const override;
  std::string PackageIdentifier() const override { return packageIdentifier_; }

 private:
  std::string LoadOrCreateId() const;

  std::filesystem::path dataDir_;
  std::string packageIdentifier_;
  mutable std::string deviceId_;
};

}  // namespace eng
