#include "engine/physics/OrderedDynamicsWorld.h"

#include <algorithm>
#include <cassert>

#include "engine/physics/CreationSerial.h"
#include "engine/physics/OrderedContactSweep.h"

namespace eng {

using namespace physics_internal;

namespace {
// Share (per cent) of the overlapping pairs Bullet re-checks after each step.
constexpr int kCheckEveryPair = 100;

// What Bullet's end of step does to one body's sleep clock and state.
void UpdateActivationAtStepEnd(btRigidBody& body, btScalar timeStep) {
  body.updateDeactivation(timeStep);
  if (!body.wantsSleeping()) {
    if (body.getActivationState() != DISABLE_DEACTIVATION) body.setActivationState(ACTIVE_TAG);
    return;
  }
  if (body.isStaticOrKinematicObject()) {
    body.setActivationState(ISLAND_SLEEPING);
    return;
  }
  if (body.getActivationState() == ACTIVE_TAG) body.setActivationState(WANTS_DEACTIVATION);
  if (body.getActivationState() == ISLAND_SLEEPING) {
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setLinearVelocity(btVector3(0, 0, 0));
  }
}
}  // namespace

OrderedDynamicsWorld::OrderedDynamicsWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase,
                                           btConstraintSolver* solver,
                                           btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration),
      dbvt_(broadphase),
      batchSize_(getSolverInfo().m_minimumSolverBatchSize) {
  dbvt_->m_cupdates = kCheckEveryPair;
}

void OrderedDynamicsWorld::addCollisionObject(btCollisionObject* object, int collisionFilterGroup,
                                              int collisionFilterMask) {
  assert(!(object->isKinematicObject() && object->isStaticObject()) &&
         "a kinematic body must not carry the static mark");
  if (!HasCreationSerial(*object)) SetCreationSerial(*object, nextSerial_++);
  btDiscreteDynamicsWorld::addCollisionObject(object, collisionFilterGroup, collisionFilterMask);
  // A moving body has just been put on Bullet's list of them when it comes here.
  const int moving = m_nonStaticRigidBodies.size();
  if (moving == 0 || m_nonStaticRigidBodies[moving - 1] != object)
    fixed_.push_back(object);
  else
    bodiesMayBeOutOfOrder_ = true;
}

void OrderedDynamicsWorld::removeCollisionObject(btCollisionObject* object) {
  std::erase(fixed_, object);
  btDiscreteDynamicsWorld::removeCollisionObject(object);
}

int OrderedDynamicsWorld::stepSimulation(btScalar timeStep, int maxSubSteps,
                                         btScalar fixedTimeStep) {
  movedKnown_ = false;
  stepsThisCall_ = 0;
  const int steps = btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
  // Only one step's bodies are told apart: of several, the last could miss what the
  // ones before moved.
  movedKnown_ = stepsThisCall_ == 1 && integratedInOrder_;
  return steps;
}

void OrderedDynamicsWorld::internalSingleStepSimulation(btScalar timeStep) {
  // Bodies are moved one after another and a fast one sweeps against the others
  // where they are at that moment, some already moved, some not yet; Bullet's list of
  // them is reordered by every removal anywhere in the world (and only then).
  if (bodiesMayBeOutOfOrder_ && m_nonStaticRigidBodies.size() > 1) {
    btRigidBody** first = &m_nonStaticRigidBodies[0];
    btRigidBody** last = first + m_nonStaticRigidBodies.size();
    auto bySerial = [](const btRigidBody* a, const btRigidBody* b) {
      return CreationSerial(*a) < CreationSerial(*b);
    };
    if (!std::is_sorted(first, last, bySerial)) std::sort(first, last, bySerial);
  }
  bodiesMayBeOutOfOrder_ = false;
  // Small islands solved together in one batch touch no body in common, so each
  // comes out as if solved on its own (and batching saves a solver set-up per
  // island), unless the batch's iterations stop early on their shared residual or a
  // joint asks for more of them: then every island is solved apart.
  btContactSolverInfo& info = getSolverInfo();
  const bool coupled = info.m_leastSquaresResidualThreshold > 0 || m_constraints.size() > 0;
  info.m_minimumSolverBatchSize = coupled ? 1 : batchSize_;
  // Bullet checks for parted pairs only on steps where something in the world moved.
  dbvt_->m_needcleanup = true;
  ++stepsThisCall_;
  stepping_ = true;
  btDiscreteDynamicsWorld::internalSingleStepSimulation(timeStep);
  stepping_ = false;
}

void OrderedDynamicsWorld::saveKinematicState(btScalar timeStep) {
  kinematicStep_ = timeStep;
}

void OrderedDynamicsWorld::applyGravity() {
  gravityDue_ = true;
}

void OrderedDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  awake_.resize(0);
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
    if (body.isActive()) awake_.push_back(&body);
    if (body.isKinematicObject()) {
      if (kinematicStep_ != 0 && body.getActivationState() != ISLAND_SLEEPING)
        body.saveKinematicState(kinematicStep_);
      continue;
    }
    if (body.isStaticObject() || !body.isActive()) continue;
    if (gravityDue_) body.applyGravity();
    body.applyDamping(timeStep);
    body.predictIntegratedTransform(timeStep, body.getInterpolationWorldTransform());
  }
  kinematicStep_ = 0;
  gravityDue_ = false;
}

void OrderedDynamicsWorld::removeRigidBody(btRigidBody* body) {
  bodiesMayBeOutOfOrder_ = true;
  std::erase(fixed_, body);
  btDiscreteDynamicsWorld::removeRigidBody(body);
}

void OrderedDynamicsWorld::updateAabbs() {
  if (!stepping_ || m_forceUpdateAllAabbs) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  for (btCollisionObject* o : fixed_)
    if (o->isActive()) updateSingleAabb(o);
  for (int i = 0; i < awake_.size(); ++i) updateSingleAabb(awake_[i]);
}

void OrderedDynamicsWorld::integrateTransforms(btScalar timeStep) {
  integrated_.resize(0);
  integratedInOrder_ = !m_applySpeculativeContactRestitution;
  if (!integratedInOrder_) {
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    return;
  }
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    if (m_nonStaticRigidBodies[i]->isActive()) integrated_.push_back(m_nonStaticRigidBodies[i]);
  if (m_nonStaticRigidBodies.size() > 0)
    integrateTransformsInternal(&m_nonStaticRigidBodies[0], m_nonStaticRigidBodies.size(),
                                timeStep);
}

void OrderedDynamicsWorld::updateActivationState(btScalar timeStep) {
  if (!stepping_ || !integratedInOrder_ || gDisableDeactivation || gDeactivationTime == 0) {
    btDiscreteDynamicsWorld::updateActivationState(timeStep);
    return;
  }
  // Both lists follow the world's order of bodies, which is by creation: merged, each
  // body comes once.
  int a = 0;
  int b = 0;
  while (a < awake_.size() || b < integrated_.size()) {
    btRigidBody* body;
    if (b == integrated_.size() ||
        (a < awake_.size() && CreationSerial(*awake_[a]) <= CreationSerial(*integrated_[b]))) {
      body = awake_[a++];
      if (b < integrated_.size() && integrated_[b] == body) ++b;
    } else {
      body = integrated_[b++];
    }
    UpdateActivationAtStepEnd(*body, timeStep);
  }
}

void OrderedDynamicsWorld::createPredictiveContacts(btScalar) {
  releasePredictiveContacts();
  const btDispatcherInfo& dispatch = getDispatchInfo();
  for (int i = 0; i < awake_.size(); ++i) {
    btRigidBody& body = *awake_[i];
    body.setHitFraction(1);
    if (body.isStaticOrKinematicObject()) continue;
    const btTransform& now = body.getWorldTransform();
    // Where the motion prediction just put the body, from the same pose and velocities.
    const btTransform& next = body.getInterpolationWorldTransform();
    const btScalar motion2 = (next.getOrigin() - now.getOrigin()).length2();
    const btScalar threshold2 = body.getCcdSquareMotionThreshold();
    if (!dispatch.m_useContinuous || threshold2 == 0 || threshold2 >= motion2) continue;
    if (!body.getCollisionShape()->isConvex()) continue;
    OrderedContactSweep sweep(body, now.getOrigin(), next.getOrigin(),
                              dispatch.m_allowedCcdPenetration,
                              *getBroadphase()->getOverlappingPairCache(), *getDispatcher());
    sweep.m_collisionFilterGroup = body.getBroadphaseProxy()->m_collisionFilterGroup;
    sweep.m_collisionFilterMask = body.getBroadphaseProxy()->m_collisionFilterMask;
    btSphereShape sphere(body.getCcdSweptSphereRadius());
    // The sweep keeps the body's present orientation: only where it goes matters.
    btTransform target = next;
    target.setBasis(now.getBasis());
    convexSweepTest(&sphere, now, target, sweep);
    if (!sweep.hasHit() || sweep.fraction() >= 1) continue;
    AddPredictiveContact(body, *sweep.m_hitCollisionObject, next, sweep);
  }
}

void OrderedDynamicsWorld::AddPredictiveContact(btRigidBody& body, const btCollisionObject& hit,
                                                const btTransform& next,
                                                const OrderedContactSweep& sweep) {
  const btVector3 from = body.getWorldTransform().getOrigin();
  const btVector3 travel = (next.getOrigin() - from) * sweep.fraction();
  const btVector3 pointOnHit = from + travel;
  btPersistentManifold* manifold = m_dispatcher1->getNewManifold(&body, &hit);
  m_predictiveManifolds.push_back(manifold);
  const btManifoldPoint point(btVector3(0, 0, 0), hit.getWorldTransform().inverse() * pointOnHit,
                              sweep.m_hitNormalWorld, travel.dot(-sweep.m_hitNormalWorld));
  btManifoldPoint& added = manifold->getContactPoint(manifold->addManifoldPoint(point, true));
  added.m_combinedRestitution = 0;
  added.m_combinedFriction = gCalculateCombinedFrictionCallback(&body, &hit);
  added.m_positionWorldOnA = from;
  added.m_positionWorldOnB = pointOnHit;
}

}  // namespace eng
