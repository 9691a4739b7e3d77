#pragma once

#include <btBulletDynamicsCommon.h>

namespace eng {

// The sweep a fast body makes along its next step to find what it is about to hit,
// as Bullet makes it (nothing of its own, nothing it passes through or moves away
// from), except that of several objects met at the same point of the sweep the one
// made first wins. Bullet keeps whichever its broadphase tree yields first, and that
// tree's shape depends on everything else in the world; a body that already touches
// two things starts every sweep with such a tie.
class OrderedContactSweep : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  OrderedContactSweep(const btCollisionObject& me, const btVector3& from, const btVector3& to,
                      btScalar allowedPenetration, btOverlappingPairCache& pairs,
                      btDispatcher& dispatcher);

  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                           bool normalInWorldSpace) override;

  // How far along the sweep the chosen hit is (0 to 1); 1 when nothing was hit.
  btScalar fraction() const { return best_; }

 private:
  const btCollisionObject& me_;
  btScalar allowedPenetration_;
  btOverlappingPairCache& pairs_;
  btDispatcher& dispatcher_;
  btScalar best_ = 1;
};

}  // namespace eng
