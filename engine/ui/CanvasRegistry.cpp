#include "engine/ui/CanvasRegistry.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace eng {

void CanvasRegistry::Add(Canvas* canvas) {
  Remove(canvas);
  canvases_.emplace_back(canvas);
}

void CanvasRegistry::Remove(Canvas* canvas) {
  std::erase_if(canvases_, [canvas](const Ref<Canvas>& c) { return !c || c == canvas; });
}

std::vector<Canvas*> CanvasRegistry::Canvases() const {
  std::vector<Canvas*> out;
  out.reserve(canvases_.size());
  for (const Ref<Canvas>& ref : canvases_)
    if (Canvas* c = ref.Get()) out.push_back(c);
  return out;
}

void CanvasRegistry::OnSceneCleared() {
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
}

}  // namespace eng
