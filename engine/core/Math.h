#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Colours are linear RGBA floats, each channel 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

Color Lerp(const Color& a, const Color& b, float t);

constexpr Vec3 kForward{0, 0, 1};
constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kRight{1, 0, 0};

// Rotations built with the engine's own float functions, so they come out the same on
// every build (glm's would call the C library's).
Quat AngleAxis(float radians, const Vec3& axis);
// Shortest-path spherical interpolation; nearly equal rotations are blended linearly.
Quat Slerp(const Quat& a, const Quat& b, float t);

// Euler angles in degrees, applied Z first, then X, then Y (the engine's convention).
Quat QuatFromEuler(const Vec3& degrees);
// The inverse of QuatFromEuler, each angle in [0, 360).
Vec3 EulerFromQuat(const Quat& q);

float Clamp01(float v);

}  // namespace eng
