#pragma once

#include "game/AssetPaths.h"

class AssetCatalog;

// The materials of the course pieces that are not theme families: road, ground
// edge, environment, bombs, leaves, the hole, stones and the end marks. The
// stage's theme recolours the road, edge and environment materials when a stage
// is created; the others keep their colours in every theme.
class MaterialSet {
 public:
  static constexpr const char* kRoad = "Prefabs/Materials/Road";
  static constexpr const char* kGroundOut = "Prefabs/Materials/Ground Out";
  static constexpr const char* kEnvironment = "Prefabs/Materials/Enviroment";
  static constexpr const char* kBomb = "Prefabs/Materials/Bomb";
  static constexpr const char* kFuse = "Prefabs/Materials/Fuse";
  static constexpr const char* kLeaf = "Prefabs/Materials/Leaf";
  static constexpr const char* kRubber = "Prefabs/Materials/Rubber";
  static constexpr const char* kGlass = "Prefabs/Materials/Glass";
  static constexpr const char* kHole = "Prefabs/Materials/Hole";
  static constexpr const char* kStone = "Prefabs/Materials/Stone";
  static constexpr const char* kMarker = "Prefabs/Materials/Marker";
  static constexpr const char* kFloor = "Prefabs/Materials/End Floor";
  static constexpr const char* kRankLow = "Prefabs/Materials/Rank Low";
  static constexpr const char* kRankMid = "Prefabs/Materials/Rank Mid";
  static constexpr const char* kRankHigh = "Prefabs/Materials/Rank High";
  // Paint on the road and the end floor: drawn as floor, so the hole's opening
  // cuts it as it cuts the floor and what lies in the pit is never painted over.
  static constexpr const char* kLinePaint = "Prefabs/Materials/Line Paint";
  static constexpr const char* kMarkLow = "Prefabs/Materials/Mark Low";
  static constexpr const char* kMarkMid = "Prefabs/Materials/Mark Mid";
  static constexpr const char* kMarkHigh = "Prefabs/Materials/Mark High";
  static constexpr const char* kFur = "Prefabs/Materials/Fur";
  static constexpr const char* kPaint = "Prefabs/Materials/Paint";

  // The theme families, shared with every stage.
  static constexpr const char* kJelly = AssetPaths::kThemeJelly;
  static constexpr const char* kObject = AssetPaths::kThemeObject;
  static constexpr const char* kBuilding = AssetPaths::kThemeBuilding;
  static constexpr const char* kStructure = AssetPaths::kThemeStructure;

  static void Build(AssetCatalog& catalog);
};
