#pragma once

#include "engine/physics/Collider.h"

namespace eng {

// A sphere; a non-uniform scale grows it by its largest component.
class SphereCollider : public Collider {
 public:
  const char* TypeName() const override { return "SphereCollider"; }
  void Visit(FieldVisitor& v) override;

  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& center);
  float radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool dynamic) const override;
  Vec3 localCenter() const override { return center_; }
  Bounds ComputeBounds(const Transform& t) const override;

 private:
  Vec3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

}  // namespace eng
