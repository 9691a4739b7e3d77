#include "publisher/LarkspurSplash.h"

#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tweens.h"

namespace Larkspur {

void LarkspurSplash::Awake() {
  canvasGroup = gameObject().GetComponentInParent<eng::CanvasGroup>();
  if (canvasGroup)
    canvasGroup->gameObject().SetDontDestroyOnLoad(true);
  else
    spdlog::error("LarkspurSplash on \"{}\": no canvas group above it", gameObject().Path());
  image = gameObject().GetComponent<eng::Image>();
  if (!image) spdlog::error("LarkspurSplash on \"{}\": no logo image", gameObject().Path());
}

// The transfer is looked up on the first frame: at creation the scene's later root
// objects may not be in place yet.
void LarkspurSplash::Start() {
  sceneTransfer = scene().FindObjectOfType<AsyncSceneTransfer>();
  if (!sceneTransfer)
    spdlog::error("LarkspurSplash on \"{}\": no scene transfer in the scene", gameObject().Path());
  if (image) image->color = eng::Color(1, 1, 1, 0);
  auto logo = [this] { return image ? image->color : eng::Color::Clear(); };
  auto setLogo = [this](eng::Color c) {
    if (image) image->color = c;
  };
  eng::NewTweenSequence()
      .AppendInterval(kDelay)
      .Append(eng::ToAlpha(logo, setLogo, 1, kFade))
      .AppendInterval(kHold)
      .Append(eng::ToAlpha(logo, setLogo, 0, kFade))
      .AppendCallback([this] { OnFadeComplete(); })
      .SetLink(*this);
}

void LarkspurSplash::OnFadeComplete() {
  if (sceneTransfer) sceneTransfer->Transfer();
  if (!canvasGroup) return;
  eng::To([this] { return canvasGroup ? canvasGroup->alpha : 0.0f; },
          [this](float a) {
            if (canvasGroup) canvasGroup->alpha = a;
          },
          0, kFade)
      .OnComplete([this] { DestroyCanvas(); })
      .SetLink(*this);
}

// A slow load keeps the faded-out canvas in place until the game scene is there.
void LarkspurSplash::DestroyCanvas() {
  StartSequence(DestroyOnceTransferred());
}

eng::Sequence LarkspurSplash::DestroyOnceTransferred() {
  eng::WaitUntil handedOver{[this] { return !sceneTransfer || sceneTransfer->isDone(); }};
  co_await handedOver;
  // The scene manager puts the handed-over scene in place at the start of a frame.
  co_await eng::NextFrame{};
  if (canvasGroup) scene().Destroy(&canvasGroup->gameObject());
  eng::Resources::UnloadUnusedAssets();
}

ENG_REGISTER_COMPONENT(LarkspurSplash)

}  // namespace Larkspur
