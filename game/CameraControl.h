#pragma once

#include <optional>
#include <vector>

#include "engine/camera/CameraBlend.h"
#include "engine/core/Component.h"
#include "game/Definition.h"

namespace eng {
class Camera;
class CameraBrain;
class VirtualCamera;
}  // namespace eng

// Switches the view between the scene's camera set-ups, one per CameraType; exactly
// one is on at a time and the brain on the main camera blends to it.
class CameraControl : public eng::Component {
 public:
  const char* TypeName() const override { return "CameraControl"; }
  void Visit(eng::FieldVisitor& v) override;
  // A table with fewer set-ups than camera types would leave some camera requests with
  // nothing to switch to, found only when play reaches them.
  std::optional<eng::FieldProblem> CheckLoadedFields() const override;
  static constexpr size_t kSetUpCount = static_cast<size_t>(CameraType::CHEST) + 1;

  // Every set-up, switched off ones included, follows target.
  void Setup(eng::GameObject* target);
  // Turns the set-up of type on, and the one of the last request off, blending over
  // actionSpeed seconds in style. A type with no set-up is ignored (logged).
  void ActionCamChange(CameraType type, float actionSpeed, eng::CameraBlend::Style style);
  // The same with a blend of any shape, a curve of its own included.
  void ActionCamChange(CameraType type, const eng::CameraBlend& blend);
  // How far the set-up of type stands from what it follows, over how far the main
  // camera stands from it now: above 1 for a view further back. 1 when either is
  // unknown.
  float ViewDistanceRatio(CameraType type) const;
  eng::VirtualCamera* GetCurrentVirtualCamera() const;
  eng::Camera* GetMainCamera() const { return mainCamera.Get(); }

  std::vector<eng::Ref<eng::VirtualCamera>> virtualCameras;  // indexed by CameraType
  eng::Ref<eng::CameraBrain> cameraBrain;
  eng::Ref<eng::Camera> mainCamera;
  int currentRenderCamera = static_cast<int>(CameraType::LEVEL1_READY);

 private:
  eng::VirtualCamera* At(int index) const;
};
