#pragma once

#include <optional>

#include "engine/camera/CameraBlend.h"
#include "engine/camera/CameraState.h"
#include "engine/core/Component.h"
#include "engine/ui/Screen.h"

namespace eng {

class Camera;
class VirtualCamera;

// Sits on the main camera and drives it from the live camera set-up. When the live
// set-up changes, the camera moves from the old set-up's view to the new one's over
// the default blend, both still following their target, so a blend behind a moving
// hole never lags behind it; a change in the middle of a blend starts from the view
// on screen, carried along with the target; the first set-up it sees, and a cut or zero-length
// blend, take over at once. Runs in LateUpdate, after everything has moved for the frame.
class CameraBrain : public Component {
 public:
  const char* TypeName() const override { return "CameraBrain"; }
  void Visit(FieldVisitor& v) override;

  CameraBlend defaultBlend;

  VirtualCamera* liveCamera() const { return live_.Get(); }
  bool isBlending() const { return blending_; }
  // Weight of the live set-up in the view, 1 when no blend is running.
  float blendWeight() const;

  void LateUpdate() override;

  // Set-ups are framed for the overlay's portrait shape. A narrower screen keeps their
  // width and shows more above and below, as the overlay does, instead of cutting
  // off the sides of the road: this is the vertical field of view that does so.
  static constexpr float kFramedAspect =
      static_cast<float>(Screen::kDefaultWidth) / static_cast<float>(Screen::kDefaultHeight);
  static float FitWidth(float fieldOfView, float aspect);

 private:
  void Apply(const CameraState& state);
  CameraState CurrentView() const;

  Ref<VirtualCamera> live_;
  // The set-up blended away from, while it can still be followed.
  Ref<VirtualCamera> previous_;
  CameraBlend blend_;
  CameraState from_;
  // What the live set-up follows, and where the view blended away from stood beside it.
  Ref<GameObject> fromTarget_;
  Vec3 fromOffset_{0, 0, 0};
  double blendStart_ = 0;  // game time
  float blendElapsed_ = 0;
  bool blending_ = false;
  // The set-ups' own field of view last applied, before fitting it to the screen.
  std::optional<float> applied_;
};

}  // namespace eng
