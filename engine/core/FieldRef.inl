#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace eng {

template <class T>
RefFieldInfo MakeRefFieldInfo() {
  RefFieldInfo info;
  if constexpr (std::is_same_v<T, GameObject>) {
    info.fromObject = [](GameObject& go) -> Object* { return &go; };
    info.toObject = [](Object& o) -> GameObject* { return dynamic_cast<GameObject*>(&o); };
    info.typeName = "GameObject";
  } else if constexpr (std::is_same_v<T, Transform>) {
    static_assert(!std::is_same_v<T, Transform>, "reference the GameObject instead");
  } else {
    info.fromObject = [](GameObject& go) -> Object* { return go.GetComponent<T>(); };
    info.toObject = [](Object& o) -> GameObject* {
      auto* c = dynamic_cast<Component*>(&o);
      return c ? &c->gameObject() : nullptr;
    };
    info.typeName = "component";
  }
  return info;
}

}  // namespace eng
