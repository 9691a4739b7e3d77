#pragma once

#include "engine/core/JsonValue.h"

namespace eng {

class Component;
class GameObject;

// Writes object trees back as template JSON: fields equal to a component's defaults are
// left out, and a nested template instance keeps only what differs from its template
// (the whole object when a difference cannot be expressed as an override).
class TemplateSaver {
 public:
  static Json Save(GameObject& root);

 private:
  static Json ComponentJson(Component& c, GameObject* base);
  static Json ObjectJson(GameObject& go, GameObject* base);
  static Json FullObjectJson(GameObject& go, GameObject* base);
};

}  // namespace eng
