#pragma once

#include <vector>

#include "engine/core/RefList.h"
#include "engine/core/Scene.h"

namespace eng {

class Canvas;

// Every canvas of a scene that has woken, so finding the overlay's canvases asks a
// handful of entries instead of walking every object of the course.
class CanvasRegistry : public SceneSystem {
 public:
  explicit CanvasRegistry(Scene&) {}

  void Add(Canvas* canvas);
  void Remove(Canvas* canvas);
  // In the order they woke; destroyed ones are left out.
  std::vector<Canvas*> Canvases() const;

  void OnSceneCleared() override;

 private:
  RefList<Canvas> canvases_;
};

}  // namespace eng
