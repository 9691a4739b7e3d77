#pragma once

#include "engine/core/Component.h"

class VeerManualTranslate;

// Turns the finger's sideways movement into steering requests. The movement is
// measured in play-column widths, so a swipe across the column steers the same
// distance on every phone. It may sit in the game scene, outside any stage.
class HoleDragInput : public eng::Component {
 public:
  const char* TypeName() const override { return "HoleDragInput"; }
  void Visit(eng::FieldVisitor& v) override;
  void Update() override;

  // The steering request, in world units before the steering's own direction
  // scale, of a drag across the whole play column.
  static float Magnitude(float pixels, float screenWidth, float unitsPerScreen);

  // The steering fed; when none is set, the current stage's hole's.
  eng::Ref<VeerManualTranslate> veerTouch;
  float unitsPerScreenWidth = 10;

 private:
  VeerManualTranslate* Steering() const;
};
