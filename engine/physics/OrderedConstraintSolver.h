#pragma once

#include <array>
#include <tuple>
#include <vector>

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace eng {

// Bullet's sequential impulse solver, handed each group's bodies, contact manifolds
// and joints in creation order instead of the order Bullet's arrays happen to hold
// them in. Those arrays depend on everything in the world (swap-removals in the pair
// cache and the dispatcher, the unstable sort of manifolds by island), and impulses
// solved one after another come out differently in another order: without this a
// body far away would change how a nearby pile falls.
class OrderedConstraintSolver : public btSequentialImpulseConstraintSolver {
 public:
  btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                      int numManifolds, btTypedConstraint** constraints, int numConstraints,
                      const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                      btDispatcher* dispatcher) override;

  // What orders a manifold: its two objects' serials, then (for the several
  // manifolds one pair of objects can have: a compound's parts, a fast body's
  // predicted contact) its contacts, seen from the object made first.
  struct ManifoldKey {
    int first = 0, second = 0;
    int contacts = 0;
    int partFirst = 0, partSecond = 0, indexFirst = 0, indexSecond = 0;
    std::array<btScalar, 3> pointFirst{}, pointSecond{};
    auto Tied() const {
      return std::tie(first, second, contacts, partFirst, partSecond, indexFirst, indexSecond,
                      pointFirst, pointSecond);
    }
    bool operator<(const ManifoldKey& o) const { return Tied() < o.Tied(); }
  };
  static ManifoldKey KeyOf(const btPersistentManifold& m);

 private:
  struct KeyedManifold {
    ManifoldKey key;
    btPersistentManifold* manifold;
  };
  std::vector<btCollisionObject*> bodies_;
  std::vector<KeyedManifold> keyed_;
  std::vector<btPersistentManifold*> manifolds_;
  std::vector<btTypedConstraint*> constraints_;
};

}  // namespace eng
