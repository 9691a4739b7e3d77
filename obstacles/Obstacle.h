#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/core/Signal.h"
#include "engine/physics/RepeatedSphereCast.h"
#include "game/Definition.h"

namespace eng {
class Animator;
class Collider;
class FieldVisitor;
class PhysicsWorld;
class Rigidbody;
}  // namespace eng

// One waypoint of a walker, relative to where its walk starts.
struct PathWay {
  eng::Vec3 Pos{0, 0, 0};
  // Seconds to travel here from the previous waypoint.
  float Duration = 0;
  // Seconds to pause before setting off towards this waypoint.
  float Delay = 0;

  void Visit(eng::FieldVisitor& v);
};

// Anything on the course the hole can swallow. Dormant (kinematic, moved only by
// code) until the registry activates it at its level; then it reacts to the hole,
// walks its path, watches for ground below and falls with its own gravity.
class Obstacle : public eng::Component {
 public:
  const char* TypeName() const override { return "Obstacle"; }
  void Visit(eng::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  ObstacleScoreType ObstacleType() const { return obstacleType; }
  ObstacleUnitType UnitType() const { return unitType; }
  int Level() const { return unitLevel; }
  ObstacleTriggerType TriggerType() const { return triggerType; }
  eng::Vec3 TriggerEndOffset() const { return triggerEndOffset; }
  const std::string& GetDestroyEffect() const { return destroyEffect; }
  eng::Rigidbody* GetRigidbody() const;
  eng::Collider* GetCollider() const;
  bool GetHoleTrigger() const { return holeTrigger; }
  Obstacle* GetPartitionParent() const { return partitionParent.Get(); }
  bool GetAutoScale() const { return autoScale; }

  void SetActive();
  void SetDeactive();
  void SetHoleTrigger() { holeTrigger = true; }
  void SetUnitLevel(int value) { unitLevel = value; }
  void SetPartitionParent(Obstacle* obs) { partitionParent.Reset(obs); }
  // A piece's handler for its base's onPartitionBreak: the piece falls under physics.
  void PartitionBreak();

  // The hole's magnet takes the obstacle, and lets it go without swallowing it.
  void SetMagnet();
  void ReleaseMagnet();
  // The level's gravity and scale, for the authoring command over a whole stage.
  void SetAutoScaleGravity();

  // Authored values out of range, each naming the object path and the field;
  // empty when the obstacle is sound.
  std::vector<std::string> Validate() const;

  // The four behaviours, started on the first frame.
  eng::Sequence TriggerUpdate();
  eng::Sequence MovementUpdate();
  eng::Sequence UpdateFlying();
  eng::Sequence CustomGravity();
  void TriggerMove();
  void SetPoint();

  ObstacleScoreType obstacleType = ObstacleScoreType::NONE;
  ObstacleUnitType unitType = ObstacleUnitType::STATIC;
  int unitLevel = 0;
  std::string destroyEffect;
  eng::Ref<eng::Animator> anim;
  float gravityScale = 1;
  bool autoScale = true;
  eng::Ref<eng::Collider> col;
  eng::Ref<eng::Rigidbody> rb;
  bool active = false;
  ObstacleTriggerType triggerType = ObstacleTriggerType::NONE;
  std::string triggerAnimEvent;
  float triggerZOffset = 0;
  eng::Vec3 triggerEndOffset{0, 0, 0};
  bool ptEnable = false;
  eng::Vec3 ptDir{0, 0, 0};
  eng::Vec3 ptStartPos{0, 0, 0};
  bool holeTrigger = false;
  bool magnetEnable = false;
  // Physics layers that count as ground for the fall probe, one bit per layer.
  int groundLayer = 0;
  std::string animIdleEvent;
  std::string animFallingEvent;
  bool isFalling = false;
  eng::Ref<Obstacle> partitionParent;
  bool isPartitionBreak = false;
  eng::Signal onPartitionBreak;
  std::vector<PathWay> movementPath;
  std::vector<float> autoScaleValue;

 private:
  void StartRandomIdle();
  void StartBombLook();
  void FireAnimTrigger(const std::string& name);
  bool Reacts() const;
  // One turn of the fall probe for an activated obstacle: sweeps for ground below and
  // switches between the idle and falling animations when the answer changes.
  void ProbeGround();
  // The scene's physics, found once: the probes ask for it several times a second.
  eng::PhysicsWorld& Physics();

  eng::Subscription partitionBreakSubscription_;
  // The reaction, woken when the obstacle is activated.
  eng::SequenceHandle triggerSequence_;
  // A resting obstacle on still ground gets the same answer every time: it is only
  // swept again once it or the ground near it has moved.
  eng::RepeatedSphereCast groundProbe_;
  eng::PhysicsWorld* physics_ = nullptr;
};
