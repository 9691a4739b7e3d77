#pragma once

#include <string>

// Resource paths that the stage generator writes and the game and authoring tool load.
// Each is named here once, so renaming an asset cannot leave one side looking for the old
// name.
namespace AssetPaths {

inline std::string StagePath(int stage) {
  return "Stages/" + std::to_string(stage);
}
// The reward chest of a rank tier (0 to 2).
inline std::string ChestPath(int tier) {
  return "Prefabs/Chest" + std::to_string(tier);
}

inline constexpr const char* kHoleLevelUp = "Particles/Hole Level Up";
inline constexpr const char* kChestCreate = "Particles/Chest Create";

// The theme families every stage shares; a stage's theme recolours them.
inline constexpr const char* kThemeJelly = "Theme/Jelly";
inline constexpr const char* kThemeObject = "Theme/Object";
inline constexpr const char* kThemeBuilding = "Theme/Building";
inline constexpr const char* kThemeStructure = "Theme/Structure";
inline constexpr const char* kThemeSky = "Theme/Sky";

}  // namespace AssetPaths
