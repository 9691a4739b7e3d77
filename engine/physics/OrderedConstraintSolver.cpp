/*
 * Sorts the bodies, manifolds and joints of one group by creation serial, then runs Bullet's
 * sequential impulse solver on the sorted copies, leaving the caller's arrays in their order. Each
 * manifold gets its key from KeyOf once, before sorting, so comparisons need not go back to the
 * contact points. The sorted lists are members refilled on each call, which lets their storage be
 * reused.
 */
#include "engine/physics/OrderedConstraintSolver.h"

#include <algorithm>
#include <utility>

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

#include "engine/physics/CreationSerial.h"

namespace eng {

using physics_internal::CreationSerial;

// Two objects can be named either way round in a manifold, so the key is turned to put the lower
// serial first. Serials 7 and 3 give first 3 and second 7, and side 1's part, index and local
// point then become the first side's.
OrderedConstraintSolver::ManifoldKey OrderedConstraintSolver::KeyOf(const btPersistentManifold& m) {
  ManifoldKey key;
  key.first = CreationSerial(*m.getBody0());
  key.second = CreationSerial(*m.getBody1());
  const bool swapped = key.first > key.second;
  if (swapped) std::swap(key.first, key.second);
  key.contacts = m.getNumContacts();
  // Without contacts there is no point 0 to read; the zero count sorts such a manifold ahead of
  // its pair's touching ones.
  if (key.contacts == 0) return key;
  const btManifoldPoint& p = m.getContactPoint(0);
  key.partFirst = swapped ? p.m_partId1 : p.m_partId0;
  key.partSecond = swapped ? p.m_partId0 : p.m_partId1;
  key.indexFirst = swapped ? p.m_index1 : p.m_index0;
  key.indexSecond = swapped ? p.m_index0 : p.m_index1;
  const btVector3& a = swapped ? p.m_localPointB : p.m_localPointA;
  const btVector3& b = swapped ? p.m_localPointA : p.m_localPointB;
  key.pointFirst = {a.x(), a.y(), a.z()};
  key.pointSecond = {b.x(), b.y(), b.z()};
  return key;
}

btScalar OrderedConstraintSolver::solveGroup(btCollisionObject** bodies, int numBodies,
                                             btPersistentManifold** manifolds, int numManifolds,
                                             btTypedConstraint** constraints, int numConstraints,
                                             const btContactSolverInfo& info,
                                             btIDebugDraw* debugDrawer, btDispatcher* dispatcher) {
  bodies_.assign(bodies, bodies + numBodies);
  std::sort(bodies_.begin(), bodies_.end(),
            [](const btCollisionObject* x, const btCollisionObject* y) {
              return CreationSerial(*x) < CreationSerial(*y);
            });

  keyed_.clear();
  for (int i = 0; i < numManifolds; ++i) keyed_.push_back({KeyOf(*manifolds[i]), manifolds[i]});
  std::sort(keyed_.begin(), keyed_.end(),
            [](const KeyedManifold& x, const KeyedManifold& y) { return x.key < y.key; });
  manifolds_.clear();
  for (const KeyedManifold& k : keyed_) manifolds_.push_back(k.manifold);

  constraints_.assign(constraints, constraints + numConstraints);
  auto serials = [](const btTypedConstraint* c) {
    return std::pair(CreationSerial(c->getRigidBodyA()), CreationSerial(c->getRigidBodyB()));
  };
  // Joints between the same two bodies compare equal, so a stable sort is needed to keep them in
  // the order they came in.
  std::stable_sort(constraints_.begin(), constraints_.end(),
                   [&](const btTypedConstraint* x, const btTypedConstraint* y) {
                     return serials(x) < serials(y);
                   });

  return btSequentialImpulseConstraintSolver::solveGroup(
      bodies_.data(), numBodies, manifolds_.data(), numManifolds, constraints_.data(),
      numConstraints, info, debugDrawer, dispatcher);
}

}  // namespace eng
