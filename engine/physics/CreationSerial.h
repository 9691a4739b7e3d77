#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace eng::physics_internal {

// Every Bullet object the world takes in is numbered in the order it first came in;
// the number stays with it when its body is rebuilt. Solving in the order of these
// numbers makes a group of touching bodies come out the same whatever else the
// world holds, and however Bullet's own arrays were shuffled by removals elsewhere.
inline int CreationSerial(const btCollisionObject& o) {
  return o.getUserIndex2();
}

inline bool HasCreationSerial(const btCollisionObject& o) {
  return o.getUserIndex2() > 0;
}

inline void SetCreationSerial(btCollisionObject& o, int serial) {
  o.setUserIndex2(serial);
}

}  // namespace eng::physics_internal
