#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace eng {

struct DesktopSdkOptions {
  std::filesystem::path dataDir;  // where "analytics.jsonl" is written
  uint32_t seed = 1;              // fill failures and revenue of the ad stand-in
  // The ad stand-in's clock in seconds; give the scene's unscaled time so headless
  // runs stay deterministic. Empty: the steady clock.
  std::function<double()> clock;
};

// Installs the desktop stand-ins for ad mediation, analytics, social and attribution.
void InstallDesktopSdks(const DesktopSdkOptions& options);

}  // namespace eng
