#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {
class Animator;
}

// The stone's two clips, played off its animator: "Stone" readies it (it rocks
// on the spot, so the player sees a gate is about to close), "Hit" sets it
// rolling (the rock turns with the distance the stone travels). A disabled
// animator leaves the rock posed where it is, as a stopped clip would.
class StonePose : public eng::Component {
 public:
  static constexpr const char* kWait = "Wait";
  static constexpr const char* kReady = "Ready";
  static constexpr const char* kRoll = "Roll";

  const char* TypeName() const override { return "StonePose"; }
  void Start() override;
  void Update() override;

 private:
  eng::Animator* animator_ = nullptr;
  eng::Transform* rock_ = nullptr;
  eng::Vec3 lastPosition_{0, 0, 0};
};
