#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Larkspur {

// The ad unit identifiers of the mediation account, for iOS and for Android.
// The game uses the Android ids.
class AdUnitID {
 public:
  static constexpr std::string_view kResourcePath = "AdUnitIDs.asset";

  std::string iOS_IS_AdUnitID;
  std::string iOS_RV_AdUnitID;
  std::string iOS_BN_AdUnitID;
  std::string AOS_IS_AdUnitID;
  std::string AOS_RV_AdUnitID;
  std::string AOS_BN_AdUnitID;

  const std::string& interstitialAdUnitId() const { return AOS_IS_AdUnitID; }
  const std::string& rewardedAdUnitId() const { return AOS_RV_AdUnitID; }
  const std::string& bannerAdUnitId() const { return AOS_BN_AdUnitID; }

  // A new asset; it counts as loaded for as long as something holds it.
  static std::shared_ptr<AdUnitID> Create();
  // The "AdUnitIDs.asset" resource: the ids of the publisher settings (ids that are
  // not configured stay empty). Shared while anything holds it.
  static std::shared_ptr<AdUnitID> Load();
  // Every asset currently loaded.
  static std::vector<std::shared_ptr<AdUnitID>> Loaded();
};

}  // namespace Larkspur
