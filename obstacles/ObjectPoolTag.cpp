/*
 * Exposes the tag's template path to the engine's field visitor by name.
 */
#include "obstacles/ObjectPoolTag.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"

void ObjectPoolTag::Visit(eng::FieldVisitor& v) {
  v.Field("ResourcePath", ResourcePath);
}

ENG_REGISTER_COMPONENT(ObjectPoolTag)
