#pragma once

// What the physics world's source files share: how a Bullet object leads back to
// its collider or body, and the bridge's tuning of Bullet.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace eng::physics_internal {

// What a Bullet object's user pointer is.
inline constexpr int kColliderLink = 1;
inline constexpr int kBodyLink = 2;
// Bullet's own thresholds (0.8 m/s, 1 rad/s) would freeze slow sliding objects.
inline constexpr float kSleepLinear = 0.1f;
inline constexpr float kSleepAngular = 0.1f;
// Continuous collision starts when a body moves more than this share of its
// smallest half extent in one step, so fast fallers do not tunnel through thin ground.
inline constexpr float kCcdShare = 0.5f;
inline constexpr float kCcdSphereShare = 0.8f;
// A sweep or ray longer than this is cut; Bullet cannot sweep to infinity.
inline constexpr float kQueryRange = 1.0e6f;

// Stamps of changes that queries could see, shared by every world: a stamp taken in
// one world is older than anything a world made later holds.
inline uint64_t NextQueryStamp() {
  static std::atomic<uint64_t> clock{0};
  return ++clock;
}

inline Collider* LinkedCollider(const btCollisionObject* o) {
  return o->getUserIndex() == kColliderLink ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

inline Rigidbody* LinkedBody(const btCollisionObject* o) {
  return o->getUserIndex() == kBodyLink ? static_cast<Rigidbody*>(o->getUserPointer()) : nullptr;
}

inline bool IsTriggerObject(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// The body an object belongs to, or that a trigger rides with.
inline Rigidbody* BodyOfObject(const btCollisionObject* o) {
  if (Rigidbody* rb = LinkedBody(o)) return rb;
  Collider* c = LinkedCollider(o);
  return c ? c->attachedRigidbody() : nullptr;
}

inline bool IsDynamicObject(const btCollisionObject* o) {
  Rigidbody* rb = LinkedBody(o);
  return rb && !rb->isKinematic();
}

inline btTransform ColliderPoseOf(const Transform& t, const Vec3& localCenter) {
  return MakeTransform(t.TransformPoint(localCenter), t.rotation());
}

// The same bits, so a value kept is known to be the value it was.
inline bool SameBits(const Vec3& a, const Vec3& b) {
  return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}
inline bool SameBits(const Quat& a, const Quat& b) {
  return std::memcmp(&a, &b, sizeof(Quat)) == 0;
}

inline bool ValidDirection(const Vec3& d, float maxDistance) {
  return glm::length(d) > 1e-6f && maxDistance >= 0.0f && std::isfinite(glm::length(d));
}

}  // namespace eng::physics_internal
