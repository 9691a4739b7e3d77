#pragma once

#include <string>

#include "engine/core/GameObject.h"

namespace eng {

class FieldVisitor;

// One action a button runs when tapped, as a scene file names it: the object, the
// component type on it and the method (see UiActions), with an optional text
// argument ("https://...", "false").
struct ButtonCall {
  Ref<GameObject> target;
  std::string component;
  std::string method;
  std::string argument;

  void Visit(FieldVisitor& v);

  // What keeps the call from running ("no target", "no action Foo.Bar", ...);
  // empty when it can run.
  std::string Problem() const;
  // Runs it; false (nothing done) when it cannot run.
  bool Invoke() const;
};

}  // namespace eng
