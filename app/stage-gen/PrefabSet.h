#pragma once

#include <string>
#include <string_view>

class AssetCatalog;

// The obstacle templates under "Prefabs/Obstacles/": props, vehicles, trees and
// buildings sized for the three hole levels, bombs, scenery, animals that walk,
// chase, flee or slide into the lane, and breakable block structures. Each is
// built from the primitive meshes and dressed in the theme families, so a stage's
// theme recolours it.
class PrefabSet {
 public:
  // Physics layers of the course: what the hole can take, and the ground it stands on.
  static constexpr int kObstacleLayer = 8;
  static constexpr int kGroundLayer = 9;
  // The hole's own trigger, in its unscaled units: how deep it reaches decides how
  // heavy a body may be for the magnet to pull it down.
  static constexpr float kHoleTriggerCentreY = -1.5f;
  static constexpr float kHoleTriggerHeight = 3.5f;

  static std::string Path(std::string_view name) {
    return "Prefabs/Obstacles/" + std::string(name);
  }
  static void Build(AssetCatalog& catalog);
};
