#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

class Hole;

// Steers the hole sideways: drags are collected as a pending movement that is
// played out smoothly over the following frames, and the hole is held on the
// ground (and in its lane when the course is split). Idle outside play and while
// a check point's stone holds the hole.
class VeerManualTranslate : public eng::Component {
 public:
  const char* TypeName() const override { return "VeerManualTranslate"; }
  void Visit(eng::FieldVisitor& v) override;
  void Update() override;

  void SetHole(Hole* hole);
  void SetDirectionAScale(float value);
  void SetDeath(bool value) { isDeath = value; }

  void TranslateA(float magnitude);
  void TranslateB(float magnitude);
  void TranslateAB(const eng::Vec2& magnitude);
  void Translate(const eng::Vec3& vector);
  void TranslateWorld(const eng::Vec3& vector);

  // The lateral range [lower, upper] of the hole's centre this frame; lower may
  // exceed upper when the hole is wider than its lane. False without a hole on a
  // ground, when nothing bounds the movement.
  bool LateralBounds(float& lower, float& upper) const;

  eng::Ref<eng::GameObject> Target;
  eng::Space Space = eng::Space::World;
  eng::Vec3 DirectionA{1, 0, 0};
  eng::Vec3 DirectionB{0, 1, 0};
  float Multiplier = 1;
  float Dampening = 10;
  bool ScaleByTime = false;
  eng::Vec3 remainingDelta{0, 0, 0};
  eng::Ref<Hole> holeObject;
  eng::Vec3 startDirA{1, 0, 0};
  bool isDeath = false;

 private:
  eng::Transform& Moved() const;
};
