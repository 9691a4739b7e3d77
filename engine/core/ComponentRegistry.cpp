/*
 * Maps type names to factories, so components can be created by name.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Component.h"

namespace eng {

ComponentRegistry& ComponentRegistry::Instance() {
  // Built on first use, because registrations run during static initialisation, whose order across
  // .cpp files is not fixed.
  static ComponentRegistry registry;
  return registry;
}

bool ComponentRegistry::Register(const std::string& typeName, Factory factory) {
  factories_[typeName] = std::move(factory);
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) const {
  // An unknown name gives null.
  auto it = factories_.find(typeName);
  return it == factories_.end() ? nullptr : it->second();
}

}  // namespace eng
