/*
 * Limits the hole to one side of a divider while it passes. Start looks up the collider and then
 * launches AreaCheck, which needs it to work out the divider's Z range. That sequence compares the
 * hole's Z with the range once a frame until the hole is past.
 */
#include "obstacles/SplitArea.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/GameManager.h"
#include "hole/Hole.h"

ENG_REGISTER_COMPONENT(SplitArea)

void SplitArea::Visit(eng::FieldVisitor& v) {
  v.Field("rend", rend);
}

void SplitArea::Start() {
  col.Reset(gameObject().GetComponent<eng::Collider>());
  StartSequence(AreaCheck());
}

eng::Sequence SplitArea::AreaCheck() {
  const eng::Collider* collider = col.Get();
  if (!collider) co_return;
  const eng::Bounds area = collider->bounds();
  minZ = area.center.z - area.extents.z;
  maxZ = area.center.z + area.extents.z;
  for (;;) {
    GameManager* gm = GameManager::Instance;
    const Hole* hole = gm ? gm->GetHoleObject() : nullptr;
    if (hole) {
      const float a = gm->GetHoleSize() * 0.5f;
      const eng::Vec3 pos = hole->transform().position();
      if (pos.z >= maxZ + a) {
        gm->SetSplitMode(SplitMode::NONE, 0);
        co_return;
      }
      if (pos.z >= minZ - a) {
        // Runs from 1 to 0 over the approach: with minZ 10 and a 2, z 8 gives w - 2, z 9 gives w -
        // 1, and z 10 onwards gives w.
        const float t = eng::Clamp01((minZ - pos.z) / a);
        const SplitMode mode = pos.x > 0 ? SplitMode::RIGHT : SplitMode::LEFT;
        const float w = rend ? rend->bounds().extents.x : 0.0f;
        gm->SetSplitMode(mode, w - a * t);
      }
    }
    co_await eng::NextFrame{};
  }
}
