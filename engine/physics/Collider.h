#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"

class btCollisionObject;
class btCollisionShape;

namespace eng {

class PhysicsWorld;
class Rigidbody;

// Base of the 3D colliders. A collider with an enabled Rigidbody on its object or
// above it moves with that body; any other collider is static and follows its
// transform. A trigger reports overlaps (OnTriggerEnter/Stay/Exit) instead of
// colliding. Disabling the collider or deactivating its object takes it out of the
// physics world.
class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);

  // The world-space box around the shape, from the transform as it is now; empty
  // (zero size at the origin) while the collider is not active and enabled.
  Bounds bounds() const;
  // The body this collider moves with; null for a static collider.
  Rigidbody* attachedRigidbody() const { return attachedRigidbody_; }
  // Unique for the life of the program; identifies the collider in pair tables.
  uint32_t id() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // A shape for the given absolute world scale, centred on localCenter(). A shape
  // for a dynamic body must be convex.
  virtual std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool dynamic) const = 0;
  // Resizes a shape built by BuildShape in place; false when it must be rebuilt.
  virtual bool Rescale(btCollisionShape& /*shape*/, const Vec3& /*scale*/) const { return false; }
  // The shape's centre in the object's local frame.
  virtual Vec3 localCenter() const { return {0, 0, 0}; }
  virtual Bounds ComputeBounds(const Transform& t) const = 0;
  // Subclasses call this when a dimension changes.
  void ShapeChanged();
  void VisitTrigger(FieldVisitor& v);

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;

  const uint32_t id_;
  bool isTrigger_ = false;
  // Set by the world while the collider takes part in it.
  PhysicsWorld* world_ = nullptr;
  Rigidbody* attachedRigidbody_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  bool shapeDynamic_ = false;
  Vec3 shapeScale_{1, 1, 1};
  // The collider's own Bullet object, when it is static or a trigger.
  std::unique_ptr<btCollisionObject> object_;
  size_t standaloneIndex_ = 0;
  uint64_t syncedVersion_ = 0;
  int syncedLayer_ = 0;
  // bounds() as last worked out, for the transform version and shape it was worked
  // out for: probes and steering read it many times a frame.
  uint32_t shapeRevision_ = 1;
  mutable uint32_t boundsRevision_ = 0;
  mutable uint64_t boundsVersion_ = 0;
  mutable Bounds bounds_;
};

// A collider of a simple shape placed at `center` in the object's local frame.
class CenteredCollider : public Collider {
 public:
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& center);

 protected:
  Vec3 localCenter() const override { return center_; }
  // The "center" field, set through SetCenter so a loaded value rebuilds the shape.
  void VisitCenter(FieldVisitor& v);

  Vec3 center_{0, 0, 0};
};

}  // namespace eng
