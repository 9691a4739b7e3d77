#pragma once

#include <btBulletDynamicsCommon.h>

#include "engine/physics/RepeatedBodySteps.h"

namespace eng {

// Bullet's collision dispatcher, telling the hand-back of resting bodies' steps of each
// manifold it is about to empty or give up: the hand-back may owe such a manifold the
// contact points its last step left, and pays them while the manifold is still there.
class WatchedDispatcher : public btCollisionDispatcher {
 public:
  explicit WatchedDispatcher(btCollisionConfiguration* configuration)
      : btCollisionDispatcher(configuration) {}

  void Watch(RepeatedBodySteps* steps) { steps_ = steps; }

  void clearManifold(btPersistentManifold* manifold) override {
    if (steps_) steps_->ManifoldLeaving(*manifold);
    btCollisionDispatcher::clearManifold(manifold);
  }
  void releaseManifold(btPersistentManifold* manifold) override {
    if (steps_) steps_->ManifoldLeaving(*manifold);
    btCollisionDispatcher::releaseManifold(manifold);
  }

 private:
  RepeatedBodySteps* steps_ = nullptr;
};

}  // namespace eng
