/*
 * Derives a capsule's Bullet shape and its world box from one set of scaled dimensions, so the two
 * agree. Each setter ignores an unchanged value and otherwise calls ShapeChanged, which makes the
 * old shape and box stale.
 */
#include "engine/physics/CapsuleCollider.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/physics/ShapeMath.h"

namespace eng {

void CapsuleCollider::Visit(FieldVisitor& v) {
  VisitTrigger(v);
  VisitCenter(v);
  float radius = radius_;
  float height = height_;
  int direction = direction_;
  v.Field("radius", radius);
  v.Field("height", height);
  v.Field("direction", direction);
  // Going through the setters clamps a loaded direction and refreshes the shape.
  SetRadius(radius);
  SetHeight(height);
  SetDirection(direction);
}

void CapsuleCollider::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (height_ == height) return;
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  axis = std::clamp(axis, 0, 2);
  if (direction_ == axis) return;
  direction_ = axis;
  ShapeChanged();
}

// With direction 1, radius 0.5, height 2 and scale (1, 3, 2), the radius becomes 1, the half
// length 3 and halfSegment 2. A height too short for both caps gives halfSegment 0, a sphere.
void CapsuleCollider::ScaledDimensions(const Vec3& scale, float& radius, float& halfSegment) const {
  const int a = direction_;
  const float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
  radius = std::abs(radius_) * across;
  const float halfLength = std::max(std::abs(height_) * scale[a] * 0.5f, radius);
  halfSegment = halfLength - radius;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vec3& scale, bool) const {
  float radius = 0;
  float halfSegment = 0;
  ScaledDimensions(scale, radius, halfSegment);
  // Bullet's length runs between the cap centres, without the caps.
  if (direction_ == 0) return std::make_unique<btCapsuleShapeX>(radius, 2.0f * halfSegment);
  if (direction_ == 2) return std::make_unique<btCapsuleShapeZ>(radius, 2.0f * halfSegment);
  return std::make_unique<btCapsuleShape>(radius, 2.0f * halfSegment);
}

Bounds CapsuleCollider::ComputeBounds(const Transform& t) const {
  float radius = 0;
  float halfSegment = 0;
  ScaledDimensions(AbsScale(t), radius, halfSegment);
  Vec3 axis{0, 0, 0};
  axis[direction_] = 1.0f;
  const Vec3 worldAxis = glm::abs(t.rotation() * axis);
  // The box covers the segment's reach on each world axis plus the radius.
  return CentreAndExtents(t.TransformPoint(center_), worldAxis * halfSegment + Vec3(radius));
}

ENG_REGISTER_COMPONENT(CapsuleCollider)

}  // namespace eng
