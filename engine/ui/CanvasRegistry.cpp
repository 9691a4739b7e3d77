/*
 * Holds the scene's woken canvases as references and hands out plain pointers to the live ones.
 */
#include "engine/ui/CanvasRegistry.h"

#include "engine/ui/Canvas.h"

namespace eng {

void CanvasRegistry::Add(Canvas* canvas) {
  canvases_.Add(canvas);
}

void CanvasRegistry::Remove(Canvas* canvas) {
  canvases_.Remove(canvas);
}

std::vector<Canvas*> CanvasRegistry::Canvases() const {
  std::vector<Canvas*> out;
  out.reserve(canvases_.size());
  // A reference whose canvas is gone yields null and is skipped.
  for (const Ref<Canvas>& ref : canvases_)
    if (Canvas* c = ref.Get()) out.push_back(c);
  return out;
}

void CanvasRegistry::OnSceneCleared() {
  canvases_.DropDestroyed();
}

}  // namespace eng
