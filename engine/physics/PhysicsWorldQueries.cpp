/*
 * Answers ray and sphere casts against the Bullet world and tells whether an earlier answer may be
 * out of date. A cast checks its input, limits its length, lets a callback gather the hit and has
 * FillHit translate it. Apart from that, NoteStaticChange logs stamped boxes and CountBody tracks
 * which layers hold bodies; QueryMayDiffer reads both. The log relies on stamps rising from front
 * to back.
 */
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
#include "engine/physics/PhysicsWorldInternal.h"

namespace eng {

using namespace physics_internal;

// ---- queries ----------------------------------------------------------------------

bool PhysicsWorld::QueryAccepts(const btCollisionObject* o, uint32_t layerMask,
                                bool hitTriggers) const {
  if (!o || (IsTriggerObject(o) && !hitTriggers)) return false;
  const int layer = LayerOf(o);
  // Layer -1 means the object has no link; testing it first also avoids a negative shift. Layer 3
  // passes mask 8, since 8 >> 3 is 1.
  return layer >= 0 && ((layerMask >> layer) & 1u) != 0;
}

void PhysicsWorld::FillHit(const btCollisionObject* o, int childIndex, const Vec3& point,
                           Vec3 normal, float distance, const Vec3& direction,
                           RaycastHit& hit) const {
  // Triangle meshes are two-sided; report the face the query came at.
  if (glm::dot(normal, direction) > 0) normal = -normal;
  const float length = glm::length(normal);
  hit.point = point;
  // A zero normal stays zero, as dividing by its length would give NaN.
  hit.normal = length > 0 ? normal / length : Vec3(0);
  hit.distance = distance;
  hit.collider = ColliderAt(o, childIndex);
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                              float maxDistance, uint32_t layerMask, RaycastHit& hitInfo,
                              bool hitTriggers) {
  hitInfo = {};
  // Written as a negated comparison so that a NaN radius is refused too.
  if (!(radius > 0) || !ValidDirection(direction, maxDistance)) return false;
  const Vec3 dir = glm::normalize(direction);
  const float range = std::min(maxDistance, kQueryRange);
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(MakeTransform(origin, Quat(1, 0, 0, 0)));
  ObjectOverlapCallback overlaps(*this, &probe, layerMask, hitTriggers);
  // This must run before the sweep, whose callback is given the objects the sphere already
  // overlaps at its start.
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
  // The fraction runs from 0 at the origin to 1 at the cut range: 0.2 of a range of 50 is a
  // distance of 10.
  const float fraction = ray.m_closestHitFraction;
  FillHit(ray.m_collisionObject, ray.child, origin + (to - origin) * fraction, ray.normal,
          fraction * range, dir, hitInfo);
  return true;
}

namespace {
// More changes than this and the oldest half is forgotten; a query older than what is
// still listed is asked again.
constexpr size_t kListedChanges = 4096;

uint32_t LayerBit(int layer) {
  return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}
}  // namespace

PhysicsWorld::StaticBox PhysicsWorld::BoxOf(const btCollisionObject& o) {
  const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
  if (!proxy) return {Vec3(0), Vec3(0)};
  return {FromBt(proxy->m_aabbMin), FromBt(proxy->m_aabbMax)};
}

void PhysicsWorld::NoteStaticChange(const btCollisionObject& o, uint32_t layers,
                                    const StaticBox* since) {
  if (IsTriggerObject(&o) || !o.getBroadphaseHandle()) return;
  if (staticChanges_.size() >= kListedChanges) {
    // When the list is full, the oldest 2048 entries go. The stamp of the last one dropped is read
    // before the erase invalidates it, and marks how far back the log can no longer answer.
    const auto half = staticChanges_.begin() + kListedChanges / 2;
    forgottenUpTo_ = (half - 1)->stamp;
    staticChanges_.erase(staticChanges_.begin(), half);
  }
  StaticBox box = BoxOf(o);
  // With an earlier box given, the entry covers both places: a move from x 0..1 to x 5..6 is
  // logged as 0..6, so queries near either end notice it.
  if (since) box = {glm::min(box.lo, since->lo), glm::max(box.hi, since->hi)};
  queryStamp_ = NextQueryStamp();
  staticChanges_.push_back({queryStamp_, layers, box.lo, box.hi});
}

void PhysicsWorld::CountBody(int layer, int delta) {
  // A layer outside 0..31 has no bit, and leaving here also keeps it from indexing the array.
  if (!LayerBit(layer)) return;
  int& n = bodiesOnLayer_[static_cast<size_t>(layer)];
  n += delta;
  bodyLayers_ = n > 0 ? (bodyLayers_ | LayerBit(layer)) : (bodyLayers_ & ~LayerBit(layer));
}

bool PhysicsWorld::QueryMayDiffer(uint64_t stamp, uint32_t layerMask, const Vec3& lo,
                                  const Vec3& hi) const {
  // A body on an asked layer makes any earlier answer doubtful, whatever the log holds. A stamp
  // equal to forgottenUpTo_ is still fine, because every later change is listed.
  if ((layerMask & bodyLayers_) != 0 || stamp < forgottenUpTo_) return true;
  for (auto it = staticChanges_.rbegin(); it != staticChanges_.rend() && it->stamp > stamp; ++it) {
    if ((it->layers & layerMask) == 0) continue;
    // Boxes are apart when one ends before the other begins on at least one axis. Boxes that just
    // touch count as meeting, which errs towards asking again.
    const bool apart = glm::any(glm::lessThan(it->hi, lo)) || glm::any(glm::lessThan(hi, it->lo));
    if (!apart) return true;
  }
  return false;
}

}  // namespace eng
