#include "app/wiring/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Scene.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/Screen.h"
#include "game/GameManager.h"
#include "hole/Hole.h"
#include "hole/HoleDragInput.h"
#include "hole/VeerManualTranslate.h"
#include "obstacles/Obstacle.h"

namespace {
// Seconds of travel the player looks ahead.
constexpr float kLookAheadSeconds = 2.5f;
// A finger moves at most this share of the screen width per frame.
constexpr float kMaxDragPerFrame = 0.04f;
// Sideways distance weighs more than distance ahead: turning costs time.
constexpr float kLateralWeight = 1.6f;
constexpr float kBombMargin = 1.0f;
}  // namespace

void AutoPlayer::CollectObstacles() {
  obstacles_.clear();
  eng::GameObject* stage = stage_.Get();
  if (!stage) return;
  for (Obstacle* o : stage->GetComponentsInChildren<Obstacle>(true)) obstacles_.emplace_back(o);
}

float AutoPlayer::ChooseTargetX(float holeX, float holeZ, float holeSize, int holeLevel,
                                float lookAhead) {
  struct Seen {
    float x, dz;
  };
  std::vector<Seen> bombs;
  std::vector<Seen> food;
  for (const auto& ref : obstacles_) {
    Obstacle* o = ref.Get();
    if (!o || !o->gameObject().activeInHierarchy() || o->Level() > holeLevel) continue;
    const eng::Vec3 p = o->transform().position();
    const float dz = p.z - holeZ;
    if (dz < -holeSize * 0.5f || dz > lookAhead) continue;
    if (o->ObstacleType() == ObstacleScoreType::BOMB)
      bombs.push_back({p.x, dz});
    else if (o->ObstacleType() == ObstacleScoreType::SAFE)
      food.push_back({p.x, dz});
  }
  auto blocked = [&](float x, float untilDz) {
    for (const Seen& b : bombs)
      if (b.dz <= untilDz + holeSize && std::abs(b.x - x) < holeSize * 0.5f + kBombMargin)
        return true;
    return false;
  };
  float best = std::numeric_limits<float>::max();
  float target = holeX;
  for (const Seen& f : food) {
    const float cost = std::max(f.dz, 0.0f) + kLateralWeight * std::abs(f.x - holeX) +
                       (blocked(f.x, f.dz) ? lookAhead * 4 : 0.0f);
    if (cost < best) {
      best = cost;
      target = f.x;
    }
  }
  if (food.empty() && blocked(holeX, lookAhead * 0.5f)) {
    // Nothing to eat: step aside from the nearest bomb.
    const Seen* nearest = nullptr;
    for (const Seen& b : bombs)
      if (!nearest || b.dz < nearest->dz) nearest = &b;
    if (nearest) target = nearest->x + (holeX >= nearest->x ? 1.0f : -1.0f) * (holeSize + kBombMargin);
  }
  return target;
}

void AutoPlayer::Update() {
  GameManager* gm = GameManager::Instance;
  if (!gm) return;
  auto& touch = scene().System<eng::TouchInput>();
  if (gm->GetStageObject() != stage_.Get()) {
    stage_.Reset(gm->GetStageObject());
    CollectObstacles();
  }
  const GameState state = gm->State();
  if (state == GameState::READY) {
    if (readySince_ < 0) readySince_ = time().time;
    if (time().time - readySince_ >= startDelay) gm->StartStage();
    return;
  }
  readySince_ = -1;
  if (state != GameState::PLAY) {
    if (touch.dragging()) touch.EndDrag();
    return;
  }
  Hole* hole = gm->GetHoleObject();
  VeerManualTranslate* veer = hole ? hole->GetVeerTouch() : nullptr;
  auto* drag = scene().FindObjectOfType<HoleDragInput>();
  if (!veer || !drag) return;

  const eng::Vec3 p = hole->transform().position();
  const float size = gm->GetHoleSize();
  const float targetX =
      ChooseTargetX(p.x, p.z, size, gm->GetHoleLevel(), gm->GetHoleSpeed() * kLookAheadSeconds);
  const float want = targetX - (p.x + veer->remainingDelta.x);
  const int width = eng::Screen::width();
  // World units one pixel of drag asks for.
  const float perPixel =
      HoleDragInput::Magnitude(1.0f, width, drag->unitsPerScreenWidth) * veer->DirectionA.x *
      veer->Multiplier;
  if (std::abs(perPixel) < 1e-6f) return;
  const float maxPx = kMaxDragPerFrame * static_cast<float>(width);
  const float px = std::clamp(want / perPixel, -maxPx, maxPx);
  if (!touch.dragging()) touch.BeginDrag();
  touch.Drag(px);
}
