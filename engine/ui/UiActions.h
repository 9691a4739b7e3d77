#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/GameObject.h"

namespace eng {

// The operations a scene may bind to its controls, by component type name and
// method name ("GameManager", "StartStage"). Scene files name an action as text,
// so only what is registered here can be reached from them.
class UiActions {
 public:
  // Runs the action on target with the call's text argument; false when target
  // lacks the component the action belongs to.
  using Action = std::function<bool(GameObject& target, const std::string& argument)>;

  static UiActions& Instance();

  bool Register(std::string component, std::string method, Action action);
  // Null when nothing is registered under the pair.
  const Action* Find(std::string_view component, std::string_view method) const;

  // An action of component type T; fn gets the first T on the target.
  template <class T>
  static bool Add(std::string method, std::function<void(T&, const std::string&)> fn) {
    return Instance().Register(T().TypeName(), std::move(method),
                               [fn = std::move(fn)](GameObject& target, const std::string& arg) {
                                 T* c = target.GetComponent<T>();
                                 if (!c) return false;
                                 fn(*c, arg);
                                 return true;
                               });
  }

 private:
  // Keyed by "Component.Method".
  std::map<std::string, Action, std::less<>> actions_;
};

}  // namespace eng

// Registers a method of Type that takes no argument as a scene action; put it in a
// .cpp of the library that holds Type.
#define ENG_REGISTER_UI_ACTION(Type, Method)                                                 \
  namespace {                                                                                \
  [[maybe_unused]] const bool eng_ui_action_##Type##_##Method =                              \
      ::eng::UiActions::Add<Type>(#Method, [](Type& c, const std::string&) { c.Method(); }); \
  }
