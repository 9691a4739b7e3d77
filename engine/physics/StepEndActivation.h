#pragma once

#include <btBulletDynamicsCommon.h>

namespace eng::physics_internal {

// What Bullet's end of step does to one body's sleep clock and state.
inline void UpdateActivationAtStepEnd(btRigidBody& body, btScalar timeStep) {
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

}  // namespace eng::physics_internal
