#include "engine/ui/UiActions.h"

namespace eng {

namespace {

bool ParseFlag(const std::string& text, bool& out) {
  if (text == "true" || text == "1") {
    out = true;
    return true;
  }
  if (text == "false" || text == "0") {
    out = false;
    return true;
  }
  return false;
}

// Every object can be shown, hidden or flipped by a control (a settings panel's
// open and close buttons) without a component of its own.
const bool kObjectActions = [] {
  UiActions& a = UiActions::Instance();
  a.Register("GameObject", "SetActive", [](GameObject& target, const std::string& arg) {
    bool on = true;
    if (!ParseFlag(arg, on)) return false;
    target.SetActive(on);
    return true;
  });
  a.Register("GameObject", "ToggleActive", [](GameObject& target, const std::string&) {
    target.SetActive(!target.activeSelf());
    return true;
  });
  return true;
}();

}  // namespace

UiActions& UiActions::Instance() {
  static UiActions instance;
  return instance;
}

bool UiActions::Register(std::string component, std::string method, Action action) {
  return actions_.insert_or_assign(component + "." + method, std::move(action)).second;
}

const UiActions::Action* UiActions::Find(std::string_view component,
                                         std::string_view method) const {
  std::string key(component);
  key += '.';
  key += method;
  auto it = actions_.find(key);
  return it == actions_.end() ? nullptr : &it->second;
}

}  // namespace eng
