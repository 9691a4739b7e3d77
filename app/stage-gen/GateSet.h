#pragma once

#include <string>

#include "app/stage-gen/TemplateNode.h"

class AssetCatalog;

// The level gates across the course and the stone each one holds back. A gate
// lets a hole of its pass level or more through; a smaller hole is chased down
// and covered by the stone, so a run can be lost at every level step.
class GateSet {
 public:
  static constexpr const char* kStone = "Prefabs/Stone";
  // How far before its line a gate rolls its stone out, so the player sees it coming.
  static constexpr float kStoneCueOffsetZ = -12;

  // The stone template: an animator root (moved while it chases the hole) holding
  // the rock that covers it.
  static void Build(AssetCatalog& catalog);
  // Gate `index` (from 1) at z, under "Check Point"; halfWidth is where its pillars stand.
  static TemplateNode Gate(int index, float z, int passLevel, float halfWidth);
  // The rock's diameter for a gate: big enough to cover the largest hole it stops.
  static float StoneSize(int passLevel);
};
