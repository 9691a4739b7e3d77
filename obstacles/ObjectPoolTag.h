#pragma once

#include <string>

#include "engine/core/Component.h"

// Marks an object the pool made, with the template path it was made from, so the
// give-back finds the object's store.
class ObjectPoolTag : public eng::Component {
 public:
  const char* TypeName() const override { return "ObjectPoolTag"; }
  void Visit(eng::FieldVisitor& v) override;

  std::string ResourcePath;
};
