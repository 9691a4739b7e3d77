#include "engine/physics/BoxCollider.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/ShapeMath.h"

namespace eng {

namespace {
// Bullet keeps a margin inside the box; small boxes get a smaller one so the
// shape never turns inside out.
constexpr float kDefaultMargin = 0.04f;
constexpr float kMarginShare = 0.2f;
}  // namespace

void BoxCollider::Visit(FieldVisitor& v) {
  VisitTrigger(v);
  VisitCenter(v);
  Vec3 size = size_;
  v.Field("size", size);
  SetSize(size);
}

void BoxCollider::SetSize(const Vec3& size) {
  if (size_ == size) return;
  size_ = size;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vec3& scale, bool) const {
  const Vec3 half = glm::abs(size_) * scale * 0.5f;
  auto box = std::make_unique<btBoxShape>(ToBt(half));
  box->setMargin(std::min(kDefaultMargin, kMarginShare * std::min({half.x, half.y, half.z})));
  return box;
}

Bounds BoxCollider::ComputeBounds(const Transform& t) const {
  return TransformedBox(t, center_, glm::abs(size_) * 0.5f);
}

ENG_REGISTER_COMPONENT(BoxCollider)

}  // namespace eng
