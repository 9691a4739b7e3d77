#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "publisher/AsyncSceneTransfer.h"

namespace Larkspur {

// The publisher's logo on the start-up screen: it fades in and out while the game
// scene loads in the background, then releases that scene and fades the splash canvas
// away over it. The canvas outlives the start-up scene until its fade-out is done.
class LarkspurSplash : public eng::Component {
 public:
  static constexpr float kDelay = 0.25f;
  static constexpr float kFade = 0.66f;
  static constexpr float kHold = 1.0f;

  const char* TypeName() const override { return "LarkspurSplash"; }

  void Awake() override;
  void Start() override;

  eng::Ref<eng::CanvasGroup> canvasGroup;
  eng::Ref<eng::Image> image;
  eng::Ref<AsyncSceneTransfer> sceneTransfer;

 private:
  void OnFadeComplete();
  void DestroyCanvas();
  eng::Sequence DestroyOnceTransferred();
};

}  // namespace Larkspur
