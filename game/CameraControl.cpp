/*
 * Keeps a table of camera set-ups and moves the view from one to another by switching their game
 * objects. The camera type is the index into the table, lookups by type go through At, and
 * currentRenderCamera remembers which entry the next change has to turn off.
 */
#include "game/CameraControl.h"

#include <spdlog/spdlog.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"

void CameraControl::Visit(eng::FieldVisitor& v) {
  v.Field("virtualCameras", virtualCameras);
  v.Field("cameraBrain", cameraBrain);
  v.Field("mainCamera", mainCamera);
}

std::optional<eng::FieldProblem> CameraControl::CheckLoadedFields() const {
  // Only the length is checked here; an entry may still refer to nothing, which is why
  // ActionCamChange tests what At returns.
  if (virtualCameras.size() >= kSetUpCount) return std::nullopt;
  return eng::FieldProblem{"virtualCameras",
                           "a list of " + std::to_string(kSetUpCount) +
                               " camera set-ups, one for each camera type from LEVEL1_READY to "
                               "CHEST, got " +
                               std::to_string(virtualCameras.size())};
}

eng::VirtualCamera* CameraControl::At(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= virtualCameras.size()) return nullptr;
  return virtualCameras[static_cast<size_t>(index)].Get();
}

void CameraControl::Setup(eng::GameObject* target) {
  for (const auto& ref : virtualCameras)
    if (eng::VirtualCamera* vc = ref.Get()) vc->follow = target;
}

void CameraControl::ActionCamChange(CameraType type, float actionSpeed,
                                    eng::CameraBlend::Style style) {
  ActionCamChange(type, eng::CameraBlend{style, actionSpeed, {}});
}

void CameraControl::ActionCamChange(CameraType type, const eng::CameraBlend& blend) {
  const int index = static_cast<int>(type);
  eng::VirtualCamera* next = At(index);
  // Switching off the current view for a set-up that is not there would leave the
  // screen without a camera.
  if (!next) {
    spdlog::warn("{}: CameraControl: no camera set-up for camera type {} ({} set)",
                 gameObject().Path(), index, virtualCameras.size());
    return;
  }
  if (eng::CameraBrain* brain = cameraBrain.Get()) brain->defaultBlend = blend;
  // Off comes before on: when the requested type is already the current one, both lines act on the
  // same object, and the reverse order would leave it off.
  if (eng::VirtualCamera* current = At(currentRenderCamera)) current->gameObject().SetActive(false);
  next->gameObject().SetActive(true);
  currentRenderCamera = index;
}

float CameraControl::ViewDistanceRatio(CameraType type) const {
  const eng::VirtualCamera* next = At(static_cast<int>(type));
  const eng::GameObject* target = next ? next->follow.Get() : nullptr;
  const eng::Camera* camera = mainCamera.Get();
  if (!target || !camera) return 1;
  const float now = glm::length(camera->transform().position() - target->transform().position());
  const float then = glm::length(next->followOffset);
  // A set-up 15 units away seen from 10 gives 1.5. Distances of a thousandth or less count as
  // unknown, which keeps the division from blowing up.
  return now > 1e-3f && then > 1e-3f ? then / now : 1;
}

eng::VirtualCamera* CameraControl::GetCurrentVirtualCamera() const {
  return At(currentRenderCamera);
}

ENG_REGISTER_COMPONENT(CameraControl)
