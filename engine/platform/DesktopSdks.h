#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace eng {

class Scene;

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
  // Where the stand-ins draw their own screens (the test ads, the banner, the rating
  // dialog); none: they show nothing, and an ad or a dialog waits for a close in code.
  Scene* scene = nullptr;
};

// Installs the desktop stand-ins for ad mediation, analytics, social and attribution,
// in-app review, locale, device identifiers and opening links, and puts the screens
// of the ads and the review dialog over the scene (kept across scene loads). The
// device id is kept in dataDir.
void InstallDesktopSdks(const DesktopSdkOptions& options);

}  // namespace eng
