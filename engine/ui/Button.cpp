#include "engine/ui/Button.h"

#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"

namespace eng {

void Button::Visit(FieldVisitor& v) {
  Selectable::Visit(v);
  v.Field("onClick", onClickCalls);
}

void Button::Awake() {
  for (size_t i = 0; i < onClickCalls.size(); ++i) {
    const std::string problem = onClickCalls[i].Problem();
    if (!problem.empty())
      spdlog::error("Button \"{}\": onClick[{}] ({}.{}): {}", gameObject().Path(), i,
                    onClickCalls[i].component, onClickCalls[i].method, problem);
  }
}

void Button::Click() {
  if (!interactable) return;
  // A call may load another stage or hide this button; later calls still run.
  const std::vector<ButtonCall> calls = onClickCalls;
  for (const ButtonCall& call : calls) call.Invoke();
  onClick.Raise();
}

ENG_REGISTER_COMPONENT(Button)

}  // namespace eng
