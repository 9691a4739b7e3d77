#include "app/wiring/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/core/Scene.h"
#include "engine/input/TouchInput.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Screen.h"
#include "game/GameManager.h"
#include "hole/GroundControl.h"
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
constexpr float kBombMargin = 0.8f;
// Places across the lane tried when every way ahead meets a bomb.
constexpr int kEscapeSteps = 16;
// The hole takes only what stands on the road: a floating thing, or a block still
// held up in its structure, is no target until it comes down.
constexpr float kReachHeight = 1.0f;

bool Reachable(const Obstacle& o) {
  const eng::Collider* c = o.GetCollider();
  return !c || c->bounds().min().y < kReachHeight;
}
}  // namespace

void AutoPlayer::CollectObstacles() {
  obstacles_.clear();
  eng::GameObject* stage = stage_.Get();
  if (!stage) return;
  for (Obstacle* o : stage->GetComponentsInChildren<Obstacle>(true)) obstacles_.emplace_back(o);
}

AutoPlayer::Lane AutoPlayer::CurrentLane(float holeSize) const {
  GameManager* gm = GameManager::Instance;
  Hole* hole = gm->GetHoleObject();
  GroundControl* ground = hole->GetGroundGenerator();
  const float limit = (ground ? ground->GetGroundSize().x : 20.0f) * 0.5f - holeSize * 0.5f;
  const float w = gm->GetSpliteWidth();
  switch (gm->GetSpliteMode()) {
    case SplitMode::LEFT:
      return {-limit, -(w + holeSize * 0.5f)};
    case SplitMode::RIGHT:
      return {w + holeSize * 0.5f, limit};
    default:
      return {-limit, limit};
  }
}

float AutoPlayer::ChooseTargetX(float holeX, float holeZ, float holeSize, int holeLevel,
                                float lookAhead) {
  struct Seen {
    float x, dz;
  };
  const Lane lane = CurrentLane(holeSize);
  auto inLane = [&](float x) { return std::clamp(x, std::min(lane.lo, lane.hi), lane.hi); };
  std::vector<Seen> bombs;
  std::vector<Seen> food;
  for (const auto& ref : obstacles_) {
    Obstacle* o = ref.Get();
    if (!o || !o->gameObject().activeInHierarchy() || o->Level() > holeLevel) continue;
    const eng::Vec3 p = o->transform().position();
    const float dz = p.z - holeZ;
    if (dz < -holeSize * 0.5f || dz > lookAhead) continue;
    if (o->ObstacleType() == ObstacleScoreType::BOMB) {
      bombs.push_back({p.x, dz});
    } else if (o->ObstacleType() == ObstacleScoreType::SAFE && o->Level() == holeLevel &&
               !o->magnetEnable && !o->GetHoleTrigger() && Reachable(*o)) {
      // What the magnet already holds rides with the hole: the next one is the target.
      // Only the hole's own level scores, and only what the hole's edge can reach.
      if (std::abs(inLane(p.x) - p.x) < holeSize * 0.5f) food.push_back({p.x, dz});
    }
  }
  // Would the hole, heading for x, swallow a bomb on the way there?
  auto hitsBomb = [&](float x, float untilDz) {
    for (const Seen& b : bombs) {
      if (b.dz > untilDz + holeSize) continue;
      const float t = untilDz > 0 ? std::clamp(b.dz / untilDz, 0.0f, 1.0f) : 1.0f;
      const float xThere = holeX + (x - holeX) * t;
      if (std::abs(b.x - xThere) < holeSize * 0.5f + kBombMargin) return true;
    }
    return false;
  };
  float best = std::numeric_limits<float>::max();
  float target = holeX;
  for (const Seen& f : food) {
    const float x = inLane(f.x);
    const float cost = std::max(f.dz, 0.0f) + kLateralWeight * std::abs(x - holeX) +
                       (hitsBomb(x, f.dz) ? lookAhead * 4 : 0.0f);
    if (cost < best) {
      best = cost;
      target = x;
    }
  }
  if (!hitsBomb(target, lookAhead * 0.4f)) return target;
  // Every way ahead meets a bomb soon: take the nearest free spot across the lane.
  float escape = target;
  float escapeCost = std::numeric_limits<float>::max();
  for (int i = 0; i <= kEscapeSteps; ++i) {
    const float x = lane.lo + (lane.hi - lane.lo) * static_cast<float>(i) / kEscapeSteps;
    if (hitsBomb(x, lookAhead * 0.4f)) continue;
    if (std::abs(x - holeX) < escapeCost) {
      escapeCost = std::abs(x - holeX);
      escape = x;
    }
  }
  return escape;
}

bool AutoPlayer::Press(const char* method) {
  bool bound = false;
  for (eng::Button* button : scene().FindObjectsOfType<eng::Button>(true)) {
    for (const eng::ButtonCall& call : button->onClickCalls) {
      if (call.component != "GameManager" || call.method != method) continue;
      bound = true;
      if (button->gameObject().activeInHierarchy() && button->interactable) {
        button->Click();
        return true;
      }
    }
  }
  if (bound) return false;
  GameManager* gm = GameManager::Instance;
  const std::string_view m = method;
  if (m == "StartStage") gm->StartStage();
  if (m == "RePrepareStage") gm->RePrepareStage();
  if (m == "NextPrepareStage") gm->NextPrepareStage();
  return true;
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
  if (state != seenState_) {
    seenState_ = state;
    stateSince_ = time().time;
    pressed_ = false;
  }
  const double inState = time().time - stateSince_;
  if (state != GameState::PLAY && touch.dragging()) touch.EndDrag();
  // One tap per screen: a stage change may take a fade before the state moves on.
  if (state == GameState::READY && !pressed_ && inState >= startDelay)
    pressed_ = Press("StartStage");
  if (state == GameState::DEATH && !pressed_ && inState >= retryDelay)
    pressed_ = Press("RePrepareStage");
  if (state == GameState::END_SCENE && !pressed_ && nextStages > 0 && inState >= nextDelay) {
    pressed_ = Press("NextPrepareStage");
    if (pressed_) --nextStages;
  }
  if (state != GameState::PLAY) return;
  Hole* hole = gm->GetHoleObject();
  VeerManualTranslate* veer = hole ? hole->GetVeerTouch() : nullptr;
  if (!drag_) drag_.Reset(scene().FindObjectOfType<HoleDragInput>());
  HoleDragInput* drag = drag_.Get();
  if (!veer || !drag) return;

  const eng::Vec3 p = hole->transform().position();
  const float size = gm->GetHoleSize();
  const float targetX =
      ChooseTargetX(p.x, p.z, size, gm->GetHoleLevel(), gm->GetHoleSpeed() * kLookAheadSeconds);
  const float want = targetX - (p.x + veer->remainingDelta.x);
  const int width = eng::Screen::width();
  // World units one pixel of drag asks for.
  const float perPixel = HoleDragInput::Magnitude(1.0f, width, drag->unitsPerScreenWidth) *
                         veer->DirectionA.x * veer->Multiplier;
  if (std::abs(perPixel) < 1e-6f) return;
  const float maxPx = kMaxDragPerFrame * static_cast<float>(width);
  const float px = std::clamp(want / perPixel, -maxPx, maxPx);
  if (!touch.dragging()) touch.BeginDrag();
  touch.Drag(px);
}
