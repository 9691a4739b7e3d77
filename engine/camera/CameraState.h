#pragma once

#include "engine/camera/LensSettings.h"
#include "engine/core/Math.h"

namespace eng {

// A view: where the camera is, where it looks and through which lens.
struct CameraState {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  LensSettings lens;

  // Part way from a to b: positions and lenses in a straight line, the rotation
  // along the shorter arc.
  static CameraState Blend(const CameraState& a, const CameraState& b, float weight);
};

}  // namespace eng
