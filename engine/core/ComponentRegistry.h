#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Component;

// Every component type that templates may name, registered once with its factory.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static ComponentRegistry& Instance();

  bool Register(const std::string& typeName, Factory factory);
  std::unique_ptr<Component> Create(const std::string& typeName) const;

 private:
  std::map<std::string, Factory> factories_;
};

}  // namespace eng

// Registers Type under its TypeName(); put it in the type's .cpp file. The game
// libraries are linked whole so these registrations are never dropped.
#define ENG_REGISTER_COMPONENT(Type)                                                          \
  namespace {                                                                                 \
  [[maybe_unused]] const bool eng_registered_##Type =                                         \
      ::eng::ComponentRegistry::Instance().Register(Type().TypeName(),                        \
                                                    [] { return std::make_unique<Type>(); }); \
  }
