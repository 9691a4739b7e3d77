/*
 * Blends colours and converts between Euler angles and quaternions. EulerFromQuat solves the
 * matrix of the same Y, X, Z product that QuatFromEuler builds, so the two must change together.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace eng {

Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Quat QuatFromEuler(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = glm::angleAxis(r.x, kRight);
  const Quat qy = glm::angleAxis(r.y, kUp);
  const Quat qz = glm::angleAxis(r.z, kForward);
  return glm::normalize(qy * qx * qz);
}

namespace {
float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // A tiny negative angle such as -0.00001 rounds to 360 in the addition above, so values this
  // close to a full turn become 0.
  if (d >= 360.0f - 1e-4f) d = 0.0f;
  return d;
}
}  // namespace

Vec3 EulerFromQuat(const Quat& qIn) {
  // Rotation matrix M = Ry * Rx * Rz; solve for the three angles.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // glm is column-major: m[col][row].
  const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y, z;
  // All four matrix terms read here carry cos x as a factor, so near 90 degrees their ratios lose
  // meaning.
  if (std::abs(sinX) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold Z into Y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace eng
