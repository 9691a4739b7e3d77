#include "engine/physics/RepeatedSphereCast.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {
// Widens the swept box past the world's own boxes' rounding.
constexpr float kSlack = 0.1f;

// The same bits: a sweep from -0 is not taken for one from +0, nor NaN for anything.
bool Same(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool Same(const Vec3& a, const Vec3& b) {
  return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z);
}
}  // namespace

bool RepeatedSphereCast::SameSweep(const PhysicsWorld& world, const Vec3& origin, float radius,
                                   const Vec3& direction, float maxDistance,
                                   uint32_t layerMask) const {
  return world_ == &world && Same(origin, origin_) && Same(radius, radius_) &&
         Same(direction, direction_) && Same(maxDistance, maxDistance_) && layerMask == layerMask_;
}

bool RepeatedSphereCast::Cast(PhysicsWorld& world, const Vec3& origin, float radius,
                              const Vec3& direction, float maxDistance, uint32_t layerMask,
                              RaycastHit& hitInfo) {
  if (SameSweep(world, origin, radius, direction, maxDistance, layerMask) &&
      std::isfinite(radius) && std::isfinite(maxDistance)) {
    const Vec3 end = origin + glm::normalize(direction) * maxDistance;
    const Vec3 reach(radius + kSlack);
    if (!world.QueryMayDiffer(stamp_, layerMask, glm::min(origin, end) - reach,
                              glm::max(origin, end) + reach)) {
      // The answer holds as of now, so later checks need only look at later changes.
      stamp_ = world.QueryStamp();
      hitInfo = hit_;
      return found_;
    }
  }
  world_ = &world;
  origin_ = origin;
  radius_ = radius;
  direction_ = direction;
  maxDistance_ = maxDistance;
  layerMask_ = layerMask;
  stamp_ = world.QueryStamp();
  found_ = world.SphereCast(origin, radius, direction, maxDistance, layerMask, hit_);
  hitInfo = hit_;
  return found_;
}

}  // namespace eng
