#pragma once

#include "engine/camera/CameraState.h"
#include "engine/camera/LensSettings.h"
#include "engine/core/Component.h"

namespace eng {

// A camera set-up: where the main camera should be and how it should look. It
// follows its target at a fixed world-space offset, and either looks at its look-at
// target or keeps its own authored direction. Switching its object on makes it a
// candidate for the live view; the camera brain picks the live one and blends to it.
class VirtualCamera : public Component {
 public:
  const char* TypeName() const override { return "VirtualCamera"; }
  void Visit(FieldVisitor& v) override;

  // Among switched-on set-ups the highest priority is live; on a tie, the one
  // switched on last.
  int priority = 10;
  Ref<GameObject> follow;
  Vec3 followOffset{0, 0, -10};
  Ref<GameObject> lookAt;
  LensSettings lens;

  // Places this set-up's object by its targets; called by the brain every frame.
  void UpdatePose();
  CameraState State() const;

  // Increases each time a set-up is switched on.
  uint64_t activationOrder() const { return activationOrder_; }

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override { UpdatePose(); }

 private:
  uint64_t activationOrder_ = 0;
};

}  // namespace eng
