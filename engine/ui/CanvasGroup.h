#pragma once

#include "engine/core/Component.h"

namespace eng {

// Fades and locks a whole part of the overlay: everything below it is drawn with
// its alpha multiplied in, and takes no taps while it is not interactable.
class CanvasGroup : public Component {
 public:
  const char* TypeName() const override { return "CanvasGroup"; }
  void Visit(FieldVisitor& v) override;

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  // Parent groups have no effect on or below this one.
  bool ignoreParentGroups = false;

  // alpha times that of the enabled groups above it, up to one that ignores its parents.
  float effectiveAlpha() const;
  // The combined alpha of the enabled groups on obj and above it.
  static float AlphaAt(const GameObject& obj);
};

}  // namespace eng
