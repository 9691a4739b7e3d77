#pragma once

#include <vector>

#include "engine/core/Component.h"

class Hole;

// A line across the course: a level gate (PASS) or the stage's end point (END).
// The stone chase of a gate and the ending's rank walk are added by the course
// work; this form ends the run when the hole crosses the END line and stops a
// hole that is too small at a gate.
class StageCheckPoint : public eng::Component {
 public:
  enum class CheckType : int32_t { PASS = 0, END = 1 };

  const char* TypeName() const override { return "StageCheckPoint"; }
  void Visit(eng::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

  CheckType GetCheckType() const { return checkType; }
  int GetPassLevel() const { return passLevel; }
  const std::vector<eng::Ref<eng::GameObject>>& GetEndPoints() const { return endPoints; }
  // (0, 0, z) of the end point matching the hole's end score.
  eng::Vec3 GetEndPoint() const;

  CheckType checkType = CheckType::PASS;
  int passLevel = 0;
  float offsetZ = 0;
  eng::Ref<eng::GameObject> stoneObject;
  std::vector<eng::Ref<eng::GameObject>> endPoints;
  std::vector<eng::Ref<eng::GameObject>> endParticles;
  std::vector<eng::Ref<eng::GameObject>> endObjects;
  eng::Ref<eng::GameObject> chestObject;
  eng::SequenceHandle updateSequence;

 private:
  eng::Sequence UpdateSequence();
};
