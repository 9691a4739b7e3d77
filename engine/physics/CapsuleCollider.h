#pragma once

#include "engine/physics/Collider.h"

namespace eng {

// A capsule along a local axis (`direction` 0 = X, 1 = Y, 2 = Z); `height` is the
// whole length, caps included. The radius grows with the larger of the two scale
// components across the axis.
class CapsuleCollider : public CenteredCollider {
 public:
  const char* TypeName() const override { return "CapsuleCollider"; }
  void Visit(FieldVisitor& v) override;

  float radius() const { return radius_; }
  void SetRadius(float radius);
  float height() const { return height_; }
  void SetHeight(float height);
  int direction() const { return direction_; }
  void SetDirection(int axis);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool dynamic) const override;
  Bounds ComputeBounds(const Transform& t) const override;

 private:
  // Scaled radius and half length of the straight part between the caps.
  void ScaledDimensions(const Vec3& scale, float& radius, float& halfSegment) const;

  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace eng
