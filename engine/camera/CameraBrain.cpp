/*
 * Each LateUpdate asks the registry for the live set-up, poses it and writes its view to this
 * object's transform and Camera. A change of set-up first captures the view on screen, then mixes
 * from it or from the old set-up until the blend's time has passed. With no live set-up the camera
 * is left as it stands.
 */
#include "engine/camera/CameraBrain.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/camera/VirtualCameraRegistry.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace eng {

void CameraBrain::Visit(FieldVisitor& v) {
  v.Field("defaultBlend", defaultBlend);
}

float CameraBrain::blendWeight() const {
  // The division is sound because blending_ is set only when the blend is no cut, so its time is
  // above zero.
  return blending_ ? blend_.Weight(blendElapsed_ / blend_.time) : 1.0f;
}

float CameraBrain::FitWidth(float fieldOfView, float aspect) {
  if (aspect <= 0 || aspect >= kFramedAspect) return fieldOfView;
  // Width goes with tan(half angle) times aspect, so the tangent grows as the aspect shrinks: 90
  // degrees at half the framed aspect becomes about 127.
  const float half = std::tan(glm::radians(fieldOfView) * 0.5f) * kFramedAspect / aspect;
  return glm::degrees(2 * std::atan(half));
}

CameraState CameraBrain::CurrentView() const {
  CameraState s{transform().position(), transform().rotation(), {}};
  // The unfitted field of view is preferred, because Apply fits whatever it is given and would
  // otherwise widen an already widened value again.
  if (const Camera* cam = gameObject().GetComponent<Camera>())
    s.lens = {applied_ ? *applied_ : cam->fieldOfView, cam->nearClipPlane, cam->farClipPlane};
  return s;
}

void CameraBrain::Apply(const CameraState& state) {
  transform().SetPosition(state.position);
  transform().SetRotation(state.rotation);
  if (Camera* cam = gameObject().GetComponent<Camera>()) {
    applied_ = state.lens.fieldOfView;
    cam->fieldOfView = FitWidth(state.lens.fieldOfView, cam->aspect());
    cam->nearClipPlane = state.lens.nearClipPlane;
    cam->farClipPlane = state.lens.farClipPlane;
  }
}

void CameraBrain::LateUpdate() {
  VirtualCamera* next = scene().System<VirtualCameraRegistry>().Live();
  if (!next) {
    live_.Reset();
    blending_ = false;
    return;
  }
  if (next != live_.Get()) {
    const bool first = !live_.WasSet();
    // Read live_ before it is replaced below. An interrupted blend passes null, so the captured
    // view is used instead of a set-up that was only partly shown.
    previous_.Reset(blending_ ? nullptr : live_.Get());
    live_.Reset(next);
    blend_ = defaultBlend;
    blending_ = !first && !blend_.isCut();
    from_ = CurrentView();
    // A view left in the middle of a blend has no set-up of its own to follow: it
    // keeps its place beside what the new set-up follows, so a target that moves on
    // does not leave it behind.
    fromTarget_.Reset(next->follow.Get());
    if (const GameObject* t = fromTarget_.Get())
      fromOffset_ = from_.position - t->transform().position();
    // The switch happened during this frame, so the frame's time counts.
    blendStart_ = time().time - time().deltaTime;
  }
  next->UpdatePose();
  const CameraState target = next->State();
  if (!blending_) {
    Apply(target);
    return;
  }
  blendElapsed_ = static_cast<float>(time().time - blendStart_);
  if (blendElapsed_ >= blend_.time) {
    blending_ = false;
    previous_.Reset();
    Apply(target);
    return;
  }
  // The old set-up is posed again each frame so that both ends of the blend keep moving.
  if (VirtualCamera* old = previous_.Get()) {
    old->UpdatePose();
    from_ = old->State();
  } else if (const GameObject* t = fromTarget_.Get()) {
    from_.position = t->transform().position() + fromOffset_;
  }
  Apply(CameraState::Blend(from_, target, blendWeight()));
}

ENG_REGISTER_COMPONENT(CameraBrain)

}  // namespace eng
