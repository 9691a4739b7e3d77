#include "hole/Hole.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"

void Hole::Visit(eng::FieldVisitor& v) { v.Field("moveParent", moveParent); }

void Hole::Move(const eng::Vec3& translation, eng::Space relative) {
  eng::GameObject* target = moveParent.Get();
  eng::Transform& t = target ? target->transform() : transform();
  t.Translate(translation, relative == eng::Space::Self);
}

HOLE_REGISTER_COMPONENT(Hole)
