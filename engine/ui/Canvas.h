#pragma once

#include "engine/core/Component.h"

namespace eng {

// The root of a group of overlay elements. A screen canvas lays its elements over
// the view in screen pixels; a world canvas (a sign on the road) sits in the scene
// and is seen through the camera.
class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay = 0, WorldSpace = 2 };

  const char* TypeName() const override { return "Canvas"; }
  void Visit(FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Higher orders draw over lower ones.
  int sortingOrder = 0;
};

}  // namespace eng
