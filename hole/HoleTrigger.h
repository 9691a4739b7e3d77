#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "game/Definition.h"

class Obstacle;

// The consuming trigger below the hole: collects what falls in and, every frame,
// swallows each obstacle whose top has sunk below the trigger or whose magnet
// budget is spent, playing its effect and scoring it.
class HoleTrigger : public eng::Component {
 public:
  // A captured obstacle whose mass has drained to this is swallowed wherever it is.
  static constexpr float kSpentMass = 0.1f;
  // A bomb takes this share of the level's gauge maximum away.
  static constexpr float kBombShare = 0.2f;

  const char* TypeName() const override { return "HoleTrigger"; }
  void Visit(eng::FieldVisitor& v) override;
  void OnTriggerEnter(eng::Collider& other) override;
  void Update() override;

  void AddScore(ObstacleScoreType type);
  void CreateEffect(const std::string& path);

  eng::Ref<eng::GameObject> effectParent;
  std::string lastEffect;
  bool conflictEffect = false;
  std::vector<eng::Ref<Obstacle>> obstacles;
  // Raised after an obstacle of the hole's level has been scored, once the gauge shows it.
  eng::Event<ObstacleScoreType> onScore;

 private:
  bool Sunk(const Obstacle& obs) const;
  void Consume(Obstacle& obs);
  // A run of swallows with the same effect shows it on every other one, so a
  // pile of identical objects does not bury the screen in particles.
  void PlaceDestroyEffect(const std::string& path);
};
