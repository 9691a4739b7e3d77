#pragma once

#include "engine/physics/Collider.h"

namespace eng {

// A sphere; a non-uniform scale grows it by its largest component.
class SphereCollider : public CenteredCollider {
 public:
  const char* TypeName() const override { return "SphereCollider"; }
  void Visit(FieldVisitor& v) override;

  float radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool dynamic) const override;
  Bounds ComputeBounds(const Transform& t) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace eng
