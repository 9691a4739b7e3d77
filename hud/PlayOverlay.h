#pragma once

#include <cstddef>

#include "engine/core/Sequence.h"
#include "engine/tween/Tween.h"

class GameCanvas;

// The canvas's level display during play: the stage numbers, the segmented gauge
// with its level-up badge and boundary markers, the course progress bar and the
// marker that follows the hole on screen. It reads and writes the canvas's fields.
class PlayOverlay {
 public:
  explicit PlayOverlay(GameCanvas& canvas) : c_(canvas) {}

  void InitLevelStage();
  void OnChangeHoleLevel();
  void OnChangeHoleSubLevel();
  eng::Sequence HoleFollowSequence();
  eng::Sequence LevelProgressSequence();

 private:
  void LevelProgressStep();
  void HoleFollowStep();
  float LastObstacleZ(int level) const;
  void PlaceMarker(size_t marker, size_t leftCell);
  void MoveBadgeOver(size_t marker);
  void PulseCell(size_t cell, int k);
  void ShowLevelUpCue(int level);

  GameCanvas& c_;
  eng::Tween cue_;
};
