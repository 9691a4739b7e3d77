#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_set>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Component.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeMath.h"

#include "engine/physics/PhysicsWorldCallbacks.h"

namespace eng {

using namespace physics_internal;

// ---- queries ----------------------------------------------------------------------

bool PhysicsWorld::QueryAccepts(const btCollisionObject* o, uint32_t layerMask,
                                bool hitTriggers) const {
  if (!o || (IsTriggerObject(o) && !hitTriggers)) return false;
  const int layer = LayerOf(o);
  return layer >= 0 && ((layerMask >> layer) & 1u) != 0;
}

void PhysicsWorld::FillHit(const btCollisionObject* o, int childIndex, const Vec3& point,
                           Vec3 normal, float distance, const Vec3& direction,
                           RaycastHit& hit) const {
  // Triangle meshes are two-sided; report the face the query came at.
  if (glm::dot(normal, direction) > 0) normal = -normal;
  const float length = glm::length(normal);
  hit.point = point;
  hit.normal = length > 0 ? normal / length : Vec3(0);
  hit.distance = distance;
  hit.collider = ColliderAt(o, childIndex);
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                              float maxDistance, uint32_t layerMask, RaycastHit& hitInfo,
                              bool hitTriggers) {
  hitInfo = {};
  if (!(radius > 0) || !ValidDirection(direction, maxDistance)) return false;
  const Vec3 dir = glm::normalize(direction);
  const float range = std::min(maxDistance, kQueryRange);
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(MakeTransform(origin, Quat(1, 0, 0, 0)));
  ObjectOverlapCallback overlaps(*this, &probe, layerMask, hitTriggers);
  world_->contactTest(&probe, overlaps);
  SweepCallback sweep(*this, overlaps.overlapped, layerMask, hitTriggers);
  world_->convexSweepTest(&sphere, MakeTransform(origin, Quat(1, 0, 0, 0)),
                          MakeTransform(origin + dir * range, Quat(1, 0, 0, 0)), sweep);
  if (!sweep.object) return false;
  FillHit(sweep.object, sweep.child, sweep.point, sweep.normal, sweep.m_closestHitFraction * range,
          dir, hitInfo);
  return true;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           uint32_t layerMask, RaycastHit& hitInfo, bool hitTriggers) {
  hitInfo = {};
  if (!ValidDirection(direction, maxDistance)) return false;
  const Vec3 dir = glm::normalize(direction);
  const float range = std::min(maxDistance, kQueryRange);
  const Vec3 to = origin + dir * range;
  RayCallback ray(*this, layerMask, hitTriggers);
  world_->rayTest(ToBt(origin), ToBt(to), ray);
  if (!ray.hasHit()) return false;
  const float fraction = ray.m_closestHitFraction;
  FillHit(ray.m_collisionObject, ray.child, origin + (to - origin) * fraction, ray.normal,
          fraction * range, dir, hitInfo);
  return true;
}

}  // namespace eng
