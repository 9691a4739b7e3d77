/*
 * Picks the object a fast body's sweep meets first. needsCollision turns objects away by filter
 * before they are tested, and addSingleResult judges each reported hit, keeping the nearest or, at
 * an equal fraction, the lower creation serial. The fraction kept is held in best_, apart from
 * Bullet's search limit, which is set slightly above it.
 */
#include "engine/physics/OrderedContactSweep.h"

#include <cmath>

#include "engine/physics/CreationSerial.h"

namespace eng {

using physics_internal::CreationSerial;

OrderedContactSweep::OrderedContactSweep(const btCollisionObject& me, const btVector3& from,
                                         const btVector3& to, btScalar allowedPenetration,
                                         btOverlappingPairCache& pairs, btDispatcher& dispatcher)
    : ClosestConvexResultCallback(from, to),
      me_(me),
      allowedPenetration_(allowedPenetration),
      pairs_(pairs),
      dispatcher_(dispatcher) {}

bool OrderedContactSweep::needsCollision(btBroadphaseProxy* proxy) const {
  const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (other == &me_ || !ClosestConvexResultCallback::needsCollision(proxy)) return false;
  if (pairs_.getOverlapFilterCallback() &&
      !pairs_.needsBroadphaseCollision(proxy,
                                       const_cast<btBroadphaseProxy*>(me_.getBroadphaseHandle())))
    return false;
  return dispatcher_.needsCollision(&me_, other) && dispatcher_.needsResponse(&me_, other);
}

btScalar OrderedContactSweep::addSingleResult(btCollisionWorld::LocalConvexResult& result,
                                              bool normalInWorldSpace) {
  const btCollisionObject* other = result.m_hitCollisionObject;
  // Returning early leaves best_ and the search limit as they were, so an ignored object does not
  // hide one behind it.
  if (other == &me_ || !other->hasContactResponse()) return 1;
  // The test below compares the normal with the sweep's world-space motion: 2 units straight into
  // a surface gives -2, sliding along it gives 0 and is dropped.
  const btVector3 normal = normalInWorldSpace
                               ? result.m_hitNormalLocal
                               : other->getWorldTransform().getBasis() * result.m_hitNormalLocal;
  // Moving away from (or only grazing) a surface is no impact.
  if (normal.dot(m_convexToWorld - m_convexFromWorld) >= -allowedPenetration_) return 1;
  const btScalar f = result.m_hitFraction;
  // With serial 9 held at 0.25, serial 4 at 0.25 replaces it, but serial 12 does not.
  const bool better =
      !m_hitCollisionObject || f < best_ ||
      (f == best_ && CreationSerial(*other) < CreationSerial(*m_hitCollisionObject));
  if (better) {
    ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    m_hitNormalWorld = normal;
    best_ = f;
  }
  // Bullet only reports hits nearer than this: a hair beyond the best lets a tie through.
  m_closestHitFraction = std::nextafter(best_, btScalar(2));
  return m_closestHitFraction;
}

}  // namespace eng
