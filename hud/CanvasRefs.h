#pragma once

#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"

class GameManager;

// Small null-tolerant helpers the overlay's parts share: a scene may leave any of
// the canvas's references unset, and a missing element is skipped, never a crash.
namespace canvas_refs {

GameManager* Game();

inline eng::Transform* TransformOf(const eng::Ref<eng::GameObject>& obj) {
  eng::GameObject* o = obj.Get();
  return o ? &o->transform() : nullptr;
}

template <class T>
eng::Transform* TransformOf(const eng::Ref<T>& c) {
  T* t = c.Get();
  return t ? &t->transform() : nullptr;
}

template <class T>
void SetActive(const eng::Ref<T>& ref, bool on) {
  if constexpr (std::is_same_v<T, eng::GameObject>) {
    if (eng::GameObject* o = ref.Get()) o->SetActive(on);
  } else {
    if (T* c = ref.Get()) c->gameObject().SetActive(on);
  }
}

inline eng::Image* Cell(const std::vector<eng::Ref<eng::Image>>& cells, size_t i) {
  return i < cells.size() ? cells[i].Get() : nullptr;
}

// A world point on the overlay, through the game's main camera.
eng::Vec2 ScreenPoint(const eng::Vec3& worldPos);

}  // namespace canvas_refs
