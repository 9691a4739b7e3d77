#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace eng {

class PhysicsWorld;

// One sphere sweep made again and again, as a ground probe is. While the sweep is
// the same one and nothing it could meet has changed in the world, it gives the
// answer it had last time instead of sweeping again. Triggers are never hit.
class RepeatedSphereCast {
 public:
  bool Cast(PhysicsWorld& world, const Vec3& origin, float radius, const Vec3& direction,
            float maxDistance, uint32_t layerMask, RaycastHit& hitInfo);

 private:
  bool SameSweep(const PhysicsWorld& world, const Vec3& origin, float radius, const Vec3& direction,
                 float maxDistance, uint32_t layerMask) const;

  const PhysicsWorld* world_ = nullptr;
  Vec3 origin_{0, 0, 0};
  Vec3 direction_{0, 0, 0};
  float radius_ = 0;
  float maxDistance_ = 0;
  uint32_t layerMask_ = 0;
  uint64_t stamp_ = 0;
  bool found_ = false;
  RaycastHit hit_;
};

}  // namespace eng
