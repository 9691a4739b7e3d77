#pragma once

#include "engine/core/Component.h"

namespace eng {

// The rendering camera: a perspective lens looking along its transform's +Z, with
// the screen's aspect ratio.
//
// Screen points are pixels with x to the right and y up from the bottom-left corner
// (the overlay's convention); z is the distance in front of the camera along its
// view direction, negative for a point behind it.
class Camera : public Component {
 public:
  const char* TypeName() const override { return "Camera"; }
  void Visit(FieldVisitor& v) override;

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;

  // Screen width over height.
  float aspect() const;

  // World to the camera's own space (position and rotation only; scale is ignored).
  Mat4 worldToCameraMatrix() const;
  // Left-handed perspective with depth to -1..1.
  Mat4 projectionMatrix() const;

  Vec3 WorldToViewportPoint(const Vec3& world) const;  // x, y in 0..1
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // The inverse: a screen pixel at distance z in front of the camera.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
};

}  // namespace eng
