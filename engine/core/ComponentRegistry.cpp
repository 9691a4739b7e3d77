#include "engine/core/ComponentRegistry.h"

#include "engine/core/Component.h"

namespace eng {

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

bool ComponentRegistry::Register(const std::string& typeName, Factory factory) {
  factories_[typeName] = std::move(factory);
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) const {
  auto it = factories_.find(typeName);
  return it == factories_.end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(const std::string& typeName) const {
  return factories_.count(typeName) > 0;
}

std::vector<std::string> ComponentRegistry::TypeNames() const {
  std::vector<std::string> out;
  for (const auto& [name, f] : factories_) out.push_back(name);
  return out;
}

}  // namespace eng
