/*
 * Mixes two views by one weight, which is not clamped here: 0 gives a, 1 gives b, and fields of
 * view of 60 and 40 at 0.25 give 55.
 */
#include "engine/camera/CameraState.h"

namespace eng {

CameraState CameraState::Blend(const CameraState& a, const CameraState& b, float weight) {
  auto mix = [weight](float x, float y) { return x + (y - x) * weight; };
  CameraState out;
  out.position = a.position + (b.position - a.position) * weight;
  out.rotation = glm::normalize(eng::Slerp(a.rotation, b.rotation, weight));
  out.lens.fieldOfView = mix(a.lens.fieldOfView, b.lens.fieldOfView);
  out.lens.nearClipPlane = mix(a.lens.nearClipPlane, b.lens.nearClipPlane);
  out.lens.farClipPlane = mix(a.lens.farClipPlane, b.lens.farClipPlane);
  return out;
}

}  // namespace eng
