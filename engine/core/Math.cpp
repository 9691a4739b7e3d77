/*
 * Blends colours and rotations and converts between quaternions and Euler degrees, with all
 * trigonometry going through the engine's own float functions. QuatFromEuler multiplies three
 * AngleAxis rotations and EulerFromQuat solves the matrix of that same product, so a change of
 * axis order in one must be made in both.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/FloatFunctions.h"

namespace eng {

Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Quat AngleAxis(float radians, const Vec3& axis) {
  float s = 0, c = 0;
  SinCos(radians * 0.5f, s, c);
  return Quat(c, axis * s);
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  Quat to = b;
  float cosTheta = glm::dot(a, b);
  // A quaternion and its negation are the same rotation; a negative dot means blending towards b
  // as given would take the longer arc.
  if (cosTheta < 0) {
    to = -b;
    cosTheta = -cosTheta;
  }
  // Close together, sin(theta) in the divisor would be all rounding.
  if (cosTheta > 1 - std::numeric_limits<float>::epsilon()) {
    return Quat(glm::mix(a.w, to.w, t), glm::mix(a.x, to.x, t), glm::mix(a.y, to.y, t),
                glm::mix(a.z, to.z, t));
  }
  const float theta = Acos(cosTheta);
  return (Sin((1 - t) * theta) * a + Sin(t * theta) * to) / Sin(theta);
}

Quat QuatFromEuler(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = AngleAxis(r.x, kRight);
  const Quat qy = AngleAxis(r.y, kUp);
  const Quat qz = AngleAxis(r.z, kForward);
  return glm::normalize(qy * qx * qz);
}

namespace {
float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // Adding 360 to a tiny negative such as -0.00001 rounds to 360 itself, so the top sliver becomes
  // 0 to stay below 360.
  if (d >= 360.0f - 1e-4f) d = 0.0f;
  return d;
}
}  // namespace

Vec3 EulerFromQuat(const Quat& qIn) {
  // Rotation matrix M = Ry * Rx * Rz; solve for the three angles.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // glm is column-major: m[col][row].
  const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = Asin(sinX);
  float y, z;
  if (std::abs(sinX) < 0.9999f) {
    y = Atan2(m[2][0], m[2][2]);
    z = Atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold Z into Y.
    y = Atan2(-m[0][2], m[0][0]);
    // With cos x near 0, Y and Z turn about the same axis and only their combination can be read.
    z = 0.0f;
  }
  return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace eng
