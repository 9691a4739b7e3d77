/*
 * Checks and runs one bound call: the component and method names select an action from UiActions,
 * which is then run on the target object with the stored argument.
 */
#include "engine/ui/ButtonCall.h"

#include "engine/core/Component.h"
#include "engine/core/Field.h"
#include "engine/ui/UiActions.h"

namespace eng {

void ButtonCall::Visit(FieldVisitor& v) {
  v.Field("target", target);
  v.Field("component", component);
  v.Field("method", method);
  v.Field("argument", argument);
}

std::string ButtonCall::Problem() const {
  GameObject* obj = target.Get();
  if (!obj) return "no target object";
  if (!UiActions::Instance().Find(component, method))
    return "no action " + component + "." + method;
  // An action on the object itself needs no component to be present.
  if (component == "GameObject") return {};
  for (const auto& c : obj->components())
    if (c->TypeName() == component && !c->destroyed()) return {};
  return "\"" + obj->Path() + "\" has no " + component;
}

// Looks up target and action at each call, and returns false if either is gone.
bool ButtonCall::Invoke() const {
  GameObject* obj = target.Get();
  const UiActions::Action* action = UiActions::Instance().Find(component, method);
  if (!obj || !action) return false;
  return (*action)(*obj, argument);
}

}  // namespace eng
