#pragma once

#include <string>
#include "game/AssetPaths.h"

class AssetCatalog;

// The reward chests, one per rank tier ("Prefabs/Chest0" plain wood, "Chest1"
// silver-bound, "Chest2" gold with gems), their materials and the burst the hole
// gives off when a chest is earned. A chest is one unit across at the origin;
// the ending scales it up in front of the camera. Each has the lid "Up" hinged
// at the back (its position is where the gems leave), and the effects "Effect"
// and "Special Effect", switched off until the lid opens.
class ChestSet {
 public:
  static constexpr int kTiers = 3;
  static constexpr const char* kChestCreate = AssetPaths::kChestCreate;

  static std::string Path(int tier) { return AssetPaths::ChestPath(tier); }
  static void Build(AssetCatalog& catalog);
};
