#include "course/StageCheckPoint.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "game/GameManager.h"
#include "hole/Hole.h"

void StageCheckPoint::Visit(eng::FieldVisitor& v) {
  v.Field("checkType", checkType);
  v.Field("passLevel", passLevel);
  v.Field("offsetZ", offsetZ);
  v.Field("stoneObject", stoneObject);
  v.Field("endPoints", endPoints);
  v.Field("endParticles", endParticles);
  v.Field("endObjects", endObjects);
}

void StageCheckPoint::Start() {
  updateSequence = StartSequence(UpdateSequence());
  if (checkType != CheckType::END || !GameManager::Instance) return;
  const int theme = static_cast<int>(GameManager::Instance->GetEndTheme());
  for (size_t i = 0; i < endObjects.size(); ++i)
    if (eng::GameObject* o = endObjects[i].Get()) o->SetActive(static_cast<int>(i) == theme);
}

void StageCheckPoint::OnDestroy() {
  StopSequence(updateSequence);
}

eng::Vec3 StageCheckPoint::GetEndPoint() const {
  if (endPoints.empty() || !GameManager::Instance) return {0, 0, transform().position().z};
  const int score = std::clamp(GameManager::Instance->GetHoleEndScore(), 0,
                               static_cast<int>(endPoints.size()) - 1);
  const eng::GameObject* point = endPoints[static_cast<size_t>(score)].Get();
  return {0, 0, point ? point->transform().position().z : transform().position().z};
}

eng::Sequence StageCheckPoint::UpdateSequence() {
  GameManager* gm = GameManager::Instance;
  if (!gm) co_return;
  eng::Ref<Hole> hole(gm->GetHoleObject());
  const float lineZ = transform().position().z;
  for (;;) {
    co_await eng::NextFrame{};
    Hole* h = hole.Get();
    if (!h || h->transform().position().z < lineZ) continue;
    if (checkType == CheckType::END) {
      gm->EndStage();
      continue;
    }
    if (stoneObject && gm->GetHoleLevel() < passLevel && gm->State() == GameState::PLAY)
      gm->DeathStage();
    co_return;
  }
}

HOLE_REGISTER_COMPONENT(StageCheckPoint)
