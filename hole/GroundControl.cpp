/*
 * Finds the stage's two real ground colliders and stretches the visible ground sideways. Awake
 * records the authored scale, and GenerateMap multiplies that rather than the current scale, so
 * repeated calls do not add up. Awake must therefore run before GenerateMap.
 */
#include "hole/GroundControl.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace {
constexpr const char* kGroundChild = "Ground";
constexpr const char* kEndFloorPath = "Check Point/End/Model/Floor";

eng::Collider* ColliderOf(eng::GameObject* obj) {
  return obj ? obj->GetComponent<eng::Collider>() : nullptr;
}
}  // namespace

void GroundControl::Visit(eng::FieldVisitor& v) {
  v.Field("groundObject", groundObject);
}

void GroundControl::Awake() {
  groundCollider[0].Reset(ColliderOf(gameObject().Find(kGroundChild)));
  eng::Transform* parent = transform().parent();
  // The end floor is looked up from the parent because its path does not start at this object.
  // Without a parent the entry stays null.
  groundCollider[1].Reset(ColliderOf(parent ? parent->gameObject().Find(kEndFloorPath) : nullptr));
  if (eng::GameObject* ground = groundObject.Get()) {
    groundRenderer.Reset(ground->GetComponent<eng::Renderer>());
    if (eng::Renderer* r = groundRenderer.Get()) groundMaterial = r->material();
    startGroundScale = ground->transform().localScale();
  }
  startGroundTile = {1, kGroundTileLength};
}

float GroundControl::GenerateMap(float scale) {
  const float w = startGroundScale.x * scale;
  const float factor = w / startGroundScale.x;
  // Scale must not be 0, as the factor divides here. A factor of 2 leaves 750 / 2 = 375 repeats
  // along the course.
  if (groundMaterial) groundMaterial->SetMainTextureScale({1, startGroundTile.y / factor});
  if (eng::GameObject* ground = groundObject.Get())
    ground->transform().SetLocalScale({w, startGroundScale.y, startGroundScale.z});
  return factor;
}

eng::Vec3 GroundControl::GetGroundSize() const {
  eng::Renderer* r = groundRenderer.Get();
  // Looks the renderer up directly when Awake has not cached one yet.
  if (!r && groundObject) r = groundObject->GetComponent<eng::Renderer>();
  return r ? r->bounds().size() : eng::Vec3{0, 0, 0};
}

ENG_REGISTER_COMPONENT(GroundControl)
