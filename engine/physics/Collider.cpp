/*
 * Ties a collider's place in the physics world to its component's life and caches its world box.
 * Enabling adds it, disabling removes it and destruction makes the world forget it. In between,
 * setters pass changes on only while world_ is set.
 */
#include "engine/physics/Collider.h"

#include <atomic>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include "engine/core/Field.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {
uint32_t NextColliderId() {
  static std::atomic<uint32_t> next{1};
  return next++;
}
}  // namespace

Collider::Collider() : id_(NextColliderId()) {}

Collider::~Collider() {
  // Normally OnDisable has already taken the collider out; this covers an object
  // torn down without it.
  if (world_) world_->RemoveCollider(*this, false);
}

void Collider::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  // A trigger needs a Bullet object of its own, so the collider is taken out and added afresh. The
  // local pointer is kept because world_ is set only while the collider takes part.
  if (PhysicsWorld* w = world_) {
    w->RemoveCollider(*this, true);
    w->AddCollider(*this);
  }
}

Bounds Collider::bounds() const {
  if (!isActiveAndEnabled()) return {};
  const uint64_t version = transform().version();
  // boundsRevision_ starts at 0 and shapeRevision_ at 1, so the first call computes the box.
  if (version != boundsVersion_ || shapeRevision_ != boundsRevision_) {
    bounds_ = ComputeBounds(transform());
    boundsVersion_ = version;
    boundsRevision_ = shapeRevision_;
  }
  return bounds_;
}

void Collider::OnEnable() {
  scene().System<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(*this, true);
}

void Collider::OnDestroy() {
  if (auto* w = scene().FindSystem<PhysicsWorld>()) w->ForgetCollider(*this);
}

void Collider::ShapeChanged() {
  // Counted even outside the world, so that bounds() is recomputed once the collider is enabled
  // again.
  ++shapeRevision_;
  if (world_) world_->RebuildCollider(*this);
}

void Collider::VisitTrigger(FieldVisitor& v) {
  bool trigger = isTrigger_;
  v.Field("isTrigger", trigger);
  SetIsTrigger(trigger);
}

void CenteredCollider::SetCenter(const Vec3& center) {
  if (center_ == center) return;
  center_ = center;
  ShapeChanged();
}

void CenteredCollider::VisitCenter(FieldVisitor& v) {
  Vec3 center = center_;
  v.Field("center", center);
  SetCenter(center);
}

}  // namespace eng
