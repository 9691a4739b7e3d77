#pragma once

#include <vector>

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
// in creation order too. A kinematic body comes without the static mark Bullet gives a
// massless one (the bridge clears it), so that it is among the world's moving bodies.
class OrderedDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  OrderedDynamicsWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase,
                       btConstraintSolver* solver, btCollisionConfiguration* configuration);

  void addCollisionObject(btCollisionObject* object, int collisionFilterGroup,
                          int collisionFilterMask) override;
  void removeRigidBody(btRigidBody* body) override;
  void removeCollisionObject(btCollisionObject* object) override;
  // Within a step, the boxes of the bodies awake when it began (as the motion
  // prediction found them) and of the awake objects that are not bodies, instead of a
  // walk over every object of the world.
  void updateAabbs() override;
  // Gravity is added in the pass that predicts each body's motion.
  void applyGravity() override;
  // No body of this world has a motion state to tell.
  void synchronizeMotionStates() override {}

  int stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) override;

  // After a step, the bodies it may have moved: those awake when it began and those awake
  // when it integrated them (a body may be in both). Any other body slept through it.
  // False when the step did not tell them apart; valid until a body leaves the world.
  bool movedBodiesKnown() const { return movedKnown_; }
  const btAlignedObjectArray<btRigidBody*>& awakeAtStart() const { return awake_; }
  const btAlignedObjectArray<btRigidBody*>& awakeWhenIntegrated() const { return integrated_; }

 protected:
  void internalSingleStepSimulation(btScalar timeStep) override;
  // Bullet walks every object of the world three times before each step (kinematic
  // velocities, gravity, motion prediction) although most of them sleep: here one
  // walk over the bodies does the three, and leaves sleeping bodies alone. A sleeping
  // body has no velocity, so damping and prediction would only rewrite its
  // interpolated pose, which nothing reads before it is awake and predicted again.
  void saveKinematicState(btScalar timeStep) override;
  void predictUnconstraintMotion(btScalar timeStep) override;
  // Bullet's predicted contacts for fast bodies, with ties between what a sweep
  // meets at the same point settled by creation order. Only awake bodies are looked
  // at; the others have their hit fraction reset when the islands are built.
  void createPredictiveContacts(btScalar timeStep) override;
  // Bodies are integrated in creation order, noting those awake when integrated.
  void integrateTransforms(btScalar timeStep) override;
  // Sleep clocks and states of the bodies awake when the step began or was integrated.
  // Any other body slept through the step without velocity (no body of this world is
  // kept out of simulation), and Bullet's update would leave it as it is.
  void updateActivationState(btScalar timeStep) override;

  // The bodies awake at the start of this step, in creation order, as the motion
  // prediction found them; valid while the world steps.
  btAlignedObjectArray<btRigidBody*> awake_;

 private:
  void AddPredictiveContact(btRigidBody& body, const btCollisionObject& hit,
                            const btTransform& next, const OrderedContactSweep& sweep);

  btDbvtBroadphase* dbvt_;
  bool stepping_ = false;
  bool bodiesMayBeOutOfOrder_ = true;  // a body came or went since they were last sorted
  bool gravityDue_ = false;
  btScalar kinematicStep_ = 0;  // the step kinematic velocities are still due for, or 0
  btAlignedObjectArray<btRigidBody*> integrated_;
  bool movedKnown_ = false;
  bool integratedInOrder_ = false;
  int stepsThisCall_ = 0;
  // The objects of the world that are not moving bodies (static colliders, triggers).
  std::vector<btCollisionObject*> fixed_;
  int batchSize_;
  int nextSerial_ = 1;
};

}  // namespace eng
