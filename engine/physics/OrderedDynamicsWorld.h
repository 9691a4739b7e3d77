#pragma once

#include <btBulletDynamicsCommon.h>

namespace eng {

class OrderedContactSweep;

// Bullet's discrete world, kept from letting one part of the world reach another
// through the order of its own bookkeeping. It numbers each object as it first comes
// in (the number the ordered solver sorts by), keeps islands from sharing a solve
// where that could couple them, and drops every pair whose boxes have
// parted on each step: Bullet drops a share of them each step, a share that grows
// with the number of pairs in the whole world, and a pair left standing keeps two
// bodies in one island, which decides when they fall asleep. Bodies are integrated
// in creation order too.
class OrderedDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  OrderedDynamicsWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase,
                       btConstraintSolver* solver, btCollisionConfiguration* configuration);

  void addCollisionObject(btCollisionObject* object, int collisionFilterGroup,
                          int collisionFilterMask) override;

 protected:
  void internalSingleStepSimulation(btScalar timeStep) override;
  // Bullet's predicted contacts for fast bodies, with ties between what a sweep
  // meets at the same point settled by creation order.
  void createPredictiveContacts(btScalar timeStep) override;

 private:
  void AddPredictiveContact(btRigidBody& body, const btCollisionObject& hit,
                            const btTransform& next, const OrderedContactSweep& sweep);

  btDbvtBroadphase* dbvt_;
  int batchSize_;
  int nextSerial_ = 1;
};

}  // namespace eng
