/*
 * Answers Bullet's questions about which objects may meet, and gathers what queries find. The
 * broadphase filter judges pairs of objects in the world; the query callbacks screen each object
 * through QueryAccepts, in place of Bullet's own group test, and then receive results in
 * addSingleResult. The overlap callback collects the penetrating objects, while the sweep and the
 * ray keep the nearest hit.
 */
#pragma once

// The callbacks through which Bullet asks the world what may meet and reports what
// a query found. Private to the physics world's own files.

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldInternal.h"

namespace eng {

using namespace physics_internal;

// Bullet asks when a pair is about to enter the pair cache, not in each step, so a changed rule
// reaches existing pairs only once the proxy is refreshed.
class PhysicsWorld::BroadphaseFilter : public btOverlapFilterCallback {
 public:
  explicit BroadphaseFilter(const PhysicsWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return world_.ShouldCollide(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                static_cast<const btCollisionObject*>(p1->m_clientObject));
  }

 private:
  const PhysicsWorld& world_;
};

class PhysicsWorld::ObjectOverlapCallback : public btCollisionWorld::ContactResultCallback {
 public:
  ObjectOverlapCallback(const PhysicsWorld& world, const btCollisionObject* probe,
                        uint32_t layerMask, bool hitTriggers)
      : world_(world), probe_(probe), layerMask_(layerMask), hitTriggers_(hitTriggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world_.QueryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                               layerMask_, hitTriggers_);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Negative distance means penetration: -0.01 is recorded, 0 and 0.02 are not. An object is
    // added once per contact point, so overlapped may hold it several times.
    if (cp.getDistance() >= 0) return 0;
    const btCollisionObject* a = w0->getCollisionObject();
    // The probe may be either of the two objects.
    overlapped.push_back(a == probe_ ? w1->getCollisionObject() : a);
    return 0;
  }

  std::vector<const btCollisionObject*> overlapped;

 private:
  const PhysicsWorld& world_;
  const btCollisionObject* probe_;
  uint32_t layerMask_;
  bool hitTriggers_;
};

class PhysicsWorld::SweepCallback : public btCollisionWorld::ConvexResultCallback {
 public:
  // The skip list is kept by reference, so it must outlive the callback.
  SweepCallback(const PhysicsWorld& world, const std::vector<const btCollisionObject*>& skip,
                uint32_t layerMask, bool hitTriggers)
      : world_(world), skip_(skip), layerMask_(layerMask), hitTriggers_(hitTriggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (std::find(skip_.begin(), skip_.end(), o) != skip_.end()) return false;
    return world_.QueryAccepts(o, layerMask_, hitTriggers_);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    // The fraction starts at 1, and returning it lets Bullet cut the remaining sweep short: hits
    // at 0.6, 0.3 and 0.5 leave 0.3.
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    object = r.m_hitCollisionObject;
    point = FromBt(r.m_hitPointLocal);  // Bullet gives the sweep's hit point in world space
    // A local normal is a direction, so only the object's rotation is applied.
    const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                      : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    normal = FromBt(n);
    // For a compound Bullet puts the child's index in this field, for a mesh the triangle's;
    // without part information child is -1.
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return m_closestHitFraction;
  }

  const btCollisionObject* object = nullptr;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  int child = -1;

 private:
  const PhysicsWorld& world_;
  const std::vector<const btCollisionObject*>& skip_;
  uint32_t layerMask_;
  bool hitTriggers_;
};

// The object goes into the base class's m_collisionObject, which hasHit() tests. No point is
// stored, as it follows from the fraction: 0.25 on a ray of length 10 lies 2.5 along it.
class PhysicsWorld::RayCallback : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(const PhysicsWorld& world, uint32_t layerMask, bool hitTriggers)
      : world_(world), layerMask_(layerMask), hitTriggers_(hitTriggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world_.QueryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                               layerMask_, hitTriggers_);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    const btVector3 n =
        normalInWorld ? r.m_hitNormalLocal
                      : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    normal = FromBt(n);
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return m_closestHitFraction;
  }

  Vec3 normal{0, 0, 0};
  int child = -1;

 private:
  const PhysicsWorld& world_;
  uint32_t layerMask_;
  bool hitTriggers_;
};

}  // namespace eng
