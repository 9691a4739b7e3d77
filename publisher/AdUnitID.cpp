/*
 * Creates ad unit id assets and tracks them through weak pointers, so callers alone decide how
 * long one lives. Create registers each asset in the Live list, Load fills one from the publisher
 * settings, and Loaded lists those still held.
 */
#include "publisher/AdUnitID.h"

#include <algorithm>

#include "publisher/PublisherSettings.h"

namespace Larkspur {

namespace {
std::vector<std::weak_ptr<AdUnitID>>& Live() {
  static std::vector<std::weak_ptr<AdUnitID>> live;
  return live;
}
}  // namespace

std::shared_ptr<AdUnitID> AdUnitID::Create() {
  auto asset = std::make_shared<AdUnitID>();
  auto& live = Live();
  // Drops expired entries so the list does not grow with each asset ever created.
  std::erase_if(live, [](const auto& w) { return w.expired(); });
  live.push_back(asset);
  return asset;
}

std::shared_ptr<AdUnitID> AdUnitID::Load() {
  static std::weak_ptr<AdUnitID> resource;
  if (auto loaded = resource.lock()) return loaded;
  const PublisherSettings& s = PublisherSettings::Get();
  auto asset = Create();
  asset->iOS_IS_AdUnitID = s.iOS_IS_AdUnitID.value_or("");
  asset->iOS_RV_AdUnitID = s.iOS_RV_AdUnitID.value_or("");
  asset->iOS_BN_AdUnitID = s.iOS_BN_AdUnitID.value_or("");
  asset->AOS_IS_AdUnitID = s.AOS_IS_AdUnitID.value_or("");
  asset->AOS_RV_AdUnitID = s.AOS_RV_AdUnitID.value_or("");
  asset->AOS_BN_AdUnitID = s.AOS_BN_AdUnitID.value_or("");
  // Held weakly: once the last holder lets go, the next Load builds a new asset from the settings.
  resource = asset;
  return asset;
}

std::vector<std::shared_ptr<AdUnitID>> AdUnitID::Loaded() {
  std::vector<std::shared_ptr<AdUnitID>> out;
  for (const auto& w : Live())
    if (auto asset = w.lock()) out.push_back(std::move(asset));
  return out;
}

}  // namespace Larkspur
