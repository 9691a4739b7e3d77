#pragma once

#include "engine/core/Component.h"

namespace eng {

// The root of a group of overlay elements. A screen canvas lays its elements over
// the view in screen pixels; a world canvas (a sign on the road) sits in the scene
// and is seen through the camera. A screen canvas's elements follow their anchors
// whenever the overlay space changes shape.
class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay = 0, WorldSpace = 2 };

  const char* TypeName() const override { return "Canvas"; }
  void Visit(FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  // Places the anchored elements for the overlay space's current size; does
  // nothing while the size is the one they were last placed for.
  void LayOut();

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Higher orders draw over lower ones.
  int sortingOrder = 0;

 private:
  Vec2 laidOutFor_;
  float laidOutInset_ = 0;
};

}  // namespace eng
