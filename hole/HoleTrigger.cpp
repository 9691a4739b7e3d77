/*
 * Turns obstacles that enter the trigger into gauge points, haptics and particles. OnTriggerEnter
 * only lists an obstacle; Update tests the list through Sunk, and Consume deactivates what has
 * sunk, adding effect and score when its level equals the hole's. PlaceDestroyEffect and
 * CreateEffect share lastEffect and conflictEffect to thin out repeats.
 */
#include "hole/HoleTrigger.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/input/Haptics.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "hole/Hole.h"
#include "obstacles/ObjectPool.h"
#include "obstacles/Obstacle.h"

namespace {
bool HapticsOn() {
  return SaveManager::Instance && SaveManager::Instance->GetHaptics();
}
}  // namespace

void HoleTrigger::Visit(eng::FieldVisitor& v) {
  v.Field("effectParent", effectParent);
}

void HoleTrigger::OnTriggerEnter(eng::Collider& other) {
  Obstacle* obs = other.gameObject().GetComponent<Obstacle>();
  if (!obs) return;
  // An obstacle that bounces out and falls back in is still one obstacle: a second
  // entry would score it twice.
  if (std::find(obstacles.begin(), obstacles.end(), obs) == obstacles.end())
    obstacles.emplace_back(obs);
  obs->SetHoleTrigger();
}

void HoleTrigger::Update() {
  // The index advances only past entries that stay, because erasing shifts the next one into slot
  // i.
  for (size_t i = 0; i < obstacles.size();) {
    Obstacle* obs = obstacles[i].Get();
    if (!obs || !Sunk(*obs)) {
      ++i;
      continue;
    }
    Consume(*obs);
    obstacles.erase(obstacles.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

bool HoleTrigger::Sunk(const Obstacle& obs) const {
  const eng::Collider* col = obs.GetCollider();
  // Without a collider the obstacle counts as a point. With a half height of 0.5 and the trigger
  // at y = -2, its centre has to drop below -2.5.
  const float halfHeight = col ? col->bounds().extents.y : 0.0f;
  if (transform().position().y > obs.transform().position().y + halfHeight) return true;
  const eng::Rigidbody* rb = obs.GetRigidbody();
  return rb && rb->mass() <= kSpentMass;
}

void HoleTrigger::Consume(Obstacle& obs) {
  const GameManager* gm = GameManager::Instance;
  if (gm && obs.Level() == gm->GetHoleLevel()) {
    if (!obs.GetDestroyEffect().empty()) PlaceDestroyEffect(obs.GetDestroyEffect());
    if (gm->State() == GameState::PLAY) AddScore(obs.ObstacleType());
  }
  obs.gameObject().SetActive(false);
}

void HoleTrigger::PlaceDestroyEffect(const std::string& path) {
  // In a run of four equal paths the first, second and fourth create an effect; from the second
  // on, conflictEffect flips with each swallow.
  if (path == lastEffect) {
    if (!conflictEffect) CreateEffect(path);
    conflictEffect = !conflictEffect;
  } else {
    CreateEffect(path);
    conflictEffect = false;
  }
}

void HoleTrigger::AddScore(ObstacleScoreType type) {
  GameManager* gm = GameManager::Instance;
  if (!gm) return;
  switch (type) {
    case ObstacleScoreType::SAFE:
      gm->AddHoleGauge(1);
      if (HapticsOn()) eng::Haptics::Get().Play(eng::HapticPattern::MediumImpact);
      break;
    case ObstacleScoreType::BOMB: {
      // The cast drops the fraction: a maximum of 12 gives 2.4, so the gauge loses 2.
      const int p = static_cast<int>(static_cast<float>(gm->GetCurrentSubLevelMax()) * kBombShare);
      gm->AddHoleGauge(-p);
      if (Hole* hole = gm->GetHoleObject()) hole->HitEffect();
      if (HapticsOn()) eng::Haptics::Get().Play(eng::HapticPattern::Failure);
      break;
    }
    case ObstacleScoreType::NONE:
      // Returning here skips the event, so listeners hear of SAFE and BOMB only.
      return;
  }
  onScore.Raise(type);
}

void HoleTrigger::CreateEffect(const std::string& path) {
  // Recorded before the pool is looked up, so the path counts as the last one even when no effect
  // can be made.
  lastEffect = path;
  ObjectPool* pool = ObjectPool::Instance;
  if (!pool) return;
  eng::GameObject* holder = effectParent.Get();
  eng::GameObject* effect = pool->GetPool(path, holder ? &holder->transform() : nullptr);
  if (!effect) return;
  effect->transform().SetLocalPosition({0, 0, 0});
  // Handed back once its first particle system has played through; an effect
  // without one has nothing to wait for.
  auto* ps = effect->GetComponentInChildren<eng::ParticleSystem>(true);
  pool->AddPool(effect, ps ? ps->main.duration : 0.0f);
}

ENG_REGISTER_COMPONENT(HoleTrigger)
