#pragma once

// Conversions between the engine's maths types and Bullet's; used only inside
// engine/physics.

#include <cmath>

#include <LinearMath/btTransform.h>

#include "engine/core/Math.h"

namespace eng {

inline btVector3 ToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}
inline bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline btTransform MakeTransform(const Vec3& position, const Quat& rotation) {
  return btTransform(ToBt(rotation), ToBt(position));
}

}  // namespace eng
