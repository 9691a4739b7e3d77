#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace eng {

struct DesktopSdkOptions {
  std::filesystem::path dataDir;  // where "analytics.jsonl" is written
  uint32_t seed = 1;              // fill failures and revenue of the ad stand-in
  // The ad stand-in's clock in seconds; give the scene's unscaled time so headless
  // runs stay deterministic. Empty: the steady clock.
  std::function<double()> clock;
  // The application's package identifier, as a phone's store knows it.
  std::string packageIdentifier;
  // Store pages open in the desktop's browser; headless runs only log the address.
  bool openLinks = false;
};

// Installs the desktop stand-ins for ad mediation, analytics, social and attribution,
// in-app review, locale, device identifiers and opening links. The device id is kept
// in dataDir.
void InstallDesktopSdks(const DesktopSdkOptions& options);

}  // namespace eng
