/*
 * Builds the view and projection matrices and converts points between the world and the screen.
 * The point conversions work straight from the field of view and the transform, without the
 * projection matrix, so the clip planes don't affect them. WorldToScreenPoint scales the viewport
 * result to pixels, and ScreenToWorldPoint undoes the same steps in reverse.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/FloatFunctions.h"
#include "engine/ui/Screen.h"

namespace eng {

void Camera::Visit(FieldVisitor& v) {
  v.Field("fieldOfView", fieldOfView);
  v.Field("nearClipPlane", nearClipPlane);
  v.Field("farClipPlane", farClipPlane);
}

float Camera::aspect() const {
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  return glm::inverse(glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation()));
}

Mat4 Camera::projectionMatrix() const {
  const float fov = std::clamp(fieldOfView, 1e-3f, 179.0f);
  const float nearZ = std::max(nearClipPlane, 1e-5f);
  // The far plane is held just beyond the near one, since equal planes would divide by zero in the
  // matrix.
  return glm::perspectiveLH_NO(glm::radians(fov), aspect(), nearZ,
                               std::max(farClipPlane, nearZ * 1.001f));
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Vec3 local = Vec3(worldToCameraMatrix() * Vec4(world, 1));
  const float tanHalf = eng::Tan(glm::radians(fieldOfView) * 0.5f);
  // A point on the camera plane has no screen position; keep it finite.
  const float depth = std::abs(local.z) < 1e-6f ? std::copysign(1e-6f, local.z) : local.z;
  // Dividing by the half extent at this depth gives -1..1 across the view. With a 90 degree field
  // of view, y = 5 at depth 10 gives 0.5, which becomes 0.75 in the viewport.
  const float x = local.x / (depth * tanHalf * aspect());
  const float y = local.y / (depth * tanHalf);
  return {(x + 1) * 0.5f, (y + 1) * 0.5f, local.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(Screen::width()), v.y * static_cast<float>(Screen::height()),
          v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const float tanHalf = eng::Tan(glm::radians(fieldOfView) * 0.5f);
  const float x = (screen.x / static_cast<float>(Screen::width())) * 2 - 1;
  const float y = (screen.y / static_cast<float>(Screen::height())) * 2 - 1;
  // Multiplying by z undoes the perspective divide, so at z = 0 every pixel maps to the camera's
  // own position.
  const Vec3 local(x * screen.z * tanHalf * aspect(), y * screen.z * tanHalf, screen.z);
  return transform().position() + transform().rotation() * local;
}

ENG_REGISTER_COMPONENT(Camera)

}  // namespace eng
