/*
 * Gives a sphere collider its Bullet shape and world bounds, both from the same radius rule, and
 * reports a changed radius through ShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/physics/ShapeMath.h"

namespace eng {

void SphereCollider::Visit(FieldVisitor& v) {
  VisitTrigger(v);
  VisitCenter(v);
  float radius = radius_;
  v.Field("radius", radius);
  SetRadius(radius);
}

void SphereCollider::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vec3& scale, bool) const {
  return std::make_unique<btSphereShape>(std::abs(radius_) * MaxComponent(scale));
}

Bounds SphereCollider::ComputeBounds(const Transform& t) const {
  // Signs are dropped from radius and scale: radius -0.5 under scale (1, -3, 2) gives 1.5.
  const float r = std::abs(radius_) * MaxComponent(AbsScale(t));
  return CentreAndExtents(t.TransformPoint(center_), Vec3(r));
}

ENG_REGISTER_COMPONENT(SphereCollider)

}  // namespace eng
