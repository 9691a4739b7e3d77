#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Larkspur {

// The publisher account's values: the ad SDK key, the six ad unit ids, the two
// access-report endpoints and the interstitial interval. They live in the shipped
// "publisher.json" under the asset root and may be overridden key by key by a
// "publisher.json" in the data directory, so nothing of the account is in code.
// A value that is missing or of the wrong type stays empty and the service that
// needs it stays off; each problem is logged by key name, never with a value.
// The keys of the file are the member names below.
class PublisherSettings {
 public:
  static constexpr std::string_view kFileName = "publisher.json";
  static constexpr std::string_view kDefaultTestEndpoint = "http://127.0.0.1:8888/client/access";

  std::optional<std::string> adSdkKey;
  std::optional<std::string> iOS_IS_AdUnitID;
  std::optional<std::string> iOS_RV_AdUnitID;
  std::optional<std::string> iOS_BN_AdUnitID;
  std::optional<std::string> AOS_IS_AdUnitID;
  std::optional<std::string> AOS_RV_AdUnitID;
  std::optional<std::string> AOS_BN_AdUnitID;
  // Production endpoint of the daily access report (HTTPS).
  std::optional<std::string> accessEndpoint;
  // Endpoint used on desktop builds; a local collector by default.
  std::optional<std::string> accessTestEndpoint = std::string(kDefaultTestEndpoint);
  // Seconds between the end of one full-screen ad and the next interstitial; 0 when not set.
  std::optional<float> interstitialInterval = 0.0f;

  // Every problem found while loading, each naming the file and the key.
  std::vector<std::string> problems;

  // Reads assetRoot/publisher.json, then applies dataDir/publisher.json if it exists.
  // Never throws; problems are logged and kept in `problems`.
  static PublisherSettings Load(const std::filesystem::path& assetRoot,
                                const std::filesystem::path& dataDir);

  // The settings the publisher services read. Loaded on first use from the asset
  // root (eng::Resources::Root) and the data folder (eng::AppPaths::DataDir) unless
  // the program or a test installed its own.
  static const PublisherSettings& Get();
  static void Install(PublisherSettings settings);
  // Forgets the installed settings so the next Get loads them again.
  static void Reset();
};

}  // namespace Larkspur
