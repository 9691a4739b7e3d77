#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

class Obstacle;

// The stage's obstacle registry: sorts the obstacles by level once, activates a
// level's obstacles when the hole reaches it and counts the safe ones for the
// gauge sizes. Sits on the obstacle container of a stage template.
class ObstacleControl : public eng::Component {
 public:
  const char* TypeName() const override { return "ObstacleControl"; }
  // Nothing is authored: the lists are built when the stage is created.
  void Visit(eng::FieldVisitor&) override {}
  void Awake() override;
  void OnDestroy() override;
  // Switches off obstacles pushed off the road: they would fall, and be simulated, forever.
  void Update() override;

  void OnChangeHoleLevel();
  int GetAllSafeObstacle(int level) const;

  // Authoring commands on a loaded stage. Each first validates the stage's
  // obstacles; when anything is out of range it changes nothing and returns the
  // problems, otherwise it returns nothing.
  std::vector<std::string> SortZ();
  std::vector<std::string> SetAllAutoGravityScale();

  // Out-of-range values of the obstacles the registry covers (its container's
  // parent and everything under it, switched-off objects included).
  std::vector<std::string> Validate() const;

  std::map<int, std::vector<eng::Ref<Obstacle>>> obstacles;

  // Below this height an obstacle has left the course for good.
  static constexpr float kFallOutHeight = -50.0f;

 private:
  eng::GameObject& CoveredRoot() const;

  eng::Subscription holeLevelSubscription_;
  // The obstacles of `obstacles`, in its order, each with its object and the transform
  // version at which it was last found above the fall-out height (0 while it has not
  // been): the check each frame walks this one list and reads the object without going
  // through the obstacle; the object is valid while the handle resolves. Made again
  // whenever the lists hold another number of obstacles. Versions start at 1.
  struct HeightCheck {
    eng::Ref<Obstacle> obstacle;
    eng::GameObject* object = nullptr;
    uint64_t version = 0;
    // The object's place in the shared list of transform versions.
    uint32_t slot = 0;
  };
  void WatchListed();
  std::vector<HeightCheck> heightChecked_;
  size_t listed_ = 0;
};
