#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "hole/HoleDragInput.h"

class Obstacle;

// The game's own QA player: it taps to start the run and steers by dragging a
// finger on the road, toward the nearest obstacle ahead that fits the hole and
// away from bombs. Its finger goes through the same input queue as the window's
// pointer, so a recording of its run replays without it. It has no randomness, so
// a run repeats exactly.
class AutoPlayer : public eng::Component {
 public:
  void Update() override;

  // Game seconds between the stage being ready and the tap that starts it.
  float startDelay = 0.5f;

 private:
  struct Lane {
    float lo, hi;
  };
  // The x range the hole's centre may take now (ground edges and split divider).
  Lane CurrentLane(float holeSize) const;
  float ChooseTargetX(float holeX, float holeZ, float holeSize, int holeLevel, float lookAhead);
  void CollectObstacles();
  // The finger goes down where no overlay control would take the press, or, to
  // start the run, where a tap starts it.
  void PressFinger(bool toStart);
  void MoveFinger(float dx);
  void LiftFinger();

  eng::Ref<eng::GameObject> stage_;
  eng::Ref<HoleDragInput> drag_;
  std::vector<eng::Ref<Obstacle>> obstacles_;
  double readySince_ = -1;
  bool fingerDown_ = false;
  eng::Vec2 finger_{0, 0};
};
