/*
 * Poses a camera set-up from its targets and reports the result as a view. Enabling adds it to the
 * scene's registry, whose returned number settles priority ties, and disabling removes it.
 */
#include "engine/camera/VirtualCamera.h"

#include "engine/camera/VirtualCameraRegistry.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Scene.h"

namespace eng {

void VirtualCamera::Visit(FieldVisitor& v) {
  v.Field("priority", priority);
  v.Field("follow", follow);
  v.Field("followOffset", followOffset);
  v.Field("lookAt", lookAt);
  v.Field("lens", lens);
}

void VirtualCamera::UpdatePose() {
  // Position comes before aim, because the direction to the look-at target is measured from the
  // new position.
  if (GameObject* target = follow.Get())
    transform().SetPosition(target->transform().position() + followOffset);
  if (GameObject* target = lookAt.Get()) {
    const Vec3 to = target->transform().position() - transform().position();
    // Looking straight up or down needs another up vector to stay defined.
    const Vec3 up = glm::length(glm::cross(to, kUp)) > 1e-5f ? kUp : kForward;
    // A target at the set-up's own position gives no direction, so the rotation is left alone.
    if (glm::length(to) > 1e-6f) transform().LookAt(target->transform().position(), up);
  }
}

CameraState VirtualCamera::State() const {
  return {transform().position(), transform().rotation(), lens};
}

void VirtualCamera::OnEnable() {
  activationOrder_ = scene().System<VirtualCameraRegistry>().Add(this);
}

void VirtualCamera::OnDisable() {
  scene().System<VirtualCameraRegistry>().Remove(this);
}

ENG_REGISTER_COMPONENT(VirtualCamera)

}  // namespace eng
