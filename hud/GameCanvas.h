#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// The game's one screen overlay: state popups, stage numbers, the level gauge and
// badge, the progress bar, the hole marker, the gem counter and the death message
// during play; the rank row, the tier banner and the gem reward at the end.
class GameCanvas : public eng::Component {
 public:
  const char* TypeName() const override { return "GameCanvas"; }

  // End-of-stage presentation, driven by the check points and the ending.
  void ClearRankSprite();
  void AddRankSprite(int value, eng::GameObject* worldSprite, float time);
  void EndRankSprite(float time);
  void StartEnding();
  void ShowEndBanner();
  void CreateClearGem(eng::Vec3 worldPos);
};
