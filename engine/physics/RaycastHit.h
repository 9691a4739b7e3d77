#pragma once

#include "engine/core/Math.h"

namespace eng {

class Collider;

// What a ray or a sweep met first. Read it at once: the collider is not held.
struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
  Collider* collider = nullptr;
};

}  // namespace eng
