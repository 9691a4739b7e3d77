#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Obstacle;

// Authoring helper on the holder of a breakable structure: hangs every piece on
// its nearest base, so that taking a base breaks its own pieces loose.
class ObstaclePartitionMatch : public eng::Component {
 public:
  const char* TypeName() const override { return "ObstaclePartitionMatch"; }
  void Visit(eng::FieldVisitor& v) override;

  // Assigns each direct child that is not a base the base nearest to it on the
  // ground plane (ties go to the later base). When the structure is not sound it
  // changes nothing and returns the problems; otherwise it returns nothing.
  std::vector<std::string> Match();
  // An empty or broken base list, and children without an Obstacle.
  std::vector<std::string> Validate() const;

  std::vector<eng::Ref<Obstacle>> baseObject;
};
