#include "app/wiring/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/core/Scene.h"
#include "engine/input/InputQueue.h"
#include "engine/input/OverlayHitTest.h"
#include "engine/physics/Collider.h"
#include "engine/platform/AdMediationScreen.h"
#include "engine/platform/ReviewDialogScreen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/GameManager.h"
#include "hole/GroundControl.h"
#include "hole/Hole.h"
#include "hole/HoleDragInput.h"
#include "hole/VeerManualTranslate.h"
#include "obstacles/Obstacle.h"
#include "publisher/AdsManager.h"

namespace {
// Seconds of travel the player looks ahead.
constexpr float kLookAheadSeconds = 2.5f;
// A finger moves at most this share of the screen width per frame.
constexpr float kMaxDragPerFrame = 0.04f;
// Sideways distance weighs more than distance ahead: turning costs time.
constexpr float kLateralWeight = 1.6f;
constexpr float kBombMargin = 0.8f;
// Drags are whole 1/256ths of a pixel (see Update).
constexpr float kPixelSteps = 256;
// Places across the lane tried when every way ahead meets a bomb.
constexpr int kEscapeSteps = 16;
// Where the finger goes down, as shares of the screen, tried in order: the road
// below the hole first, away from the popups.
constexpr eng::Vec2 kPressSpots[] = {
    {0.5f, 0.2f}, {0.5f, 0.35f}, {0.3f, 0.12f}, {0.7f, 0.12f}, {0.5f, 0.05f}};

// Whether a tap there starts a ready stage: on the road, or on a control bound to
// the start.
bool TapStartsTheRun(const eng::OverlayHit& hit) {
  if (!hit.taken) return true;
  const auto* button = dynamic_cast<const eng::Button*>(hit.control);
  if (!button || !hit.interactable) return false;
  return std::any_of(button->onClickCalls.begin(), button->onClickCalls.end(),
                     [](const eng::ButtonCall& c) { return c.method == "StartStage"; });
}

// Grid of points searched for a control to tap: columns and rows across the screen.
constexpr int kTapColumns = 24;
constexpr int kTapRows = 40;
// Longer than a stage change's fade, so a tap that worked is never made twice.
constexpr double kRetapSeconds = 3.0;

bool BoundTo(const eng::Button& button, std::string_view method) {
  return std::any_of(
      button.onClickCalls.begin(), button.onClickCalls.end(),
      [&](const eng::ButtonCall& c) { return c.component == "GameManager" && c.method == method; });
}

// The hole takes only what stands on the road: a floating thing, or a block still
// held up in its structure, is no target until it comes down.
constexpr float kReachHeight = 1.0f;

bool Reachable(const Obstacle& o) {
  const eng::Collider* c = o.GetCollider();
  return !c || c->bounds().min().y < kReachHeight;
}
}  // namespace

void AutoPlayer::PressFinger(bool toStart) {
  const eng::Vec2 screen{static_cast<float>(eng::Screen::width()),
                         static_cast<float>(eng::Screen::height())};
  finger_ = kPressSpots[0] * screen;
  for (const eng::Vec2& spot : kPressSpots) {
    const eng::OverlayHit hit = eng::ControlAt(scene(), spot * screen);
    if (toStart ? !TapStartsTheRun(hit) : hit.taken) continue;
    finger_ = spot * screen;
    break;
  }
  scene().System<eng::InputQueue>().Push(
      eng::InputEvent::Pointer(eng::InputEvent::Type::PointerDown, finger_));
  fingerDown_ = true;
}

void AutoPlayer::MoveFinger(float dx) {
  const float width = static_cast<float>(eng::Screen::width());
  // A finger stays on the glass: near the edge it lifts and starts again.
  if (finger_.x + dx < 0 || finger_.x + dx > width) {
    LiftFinger();
    PressFinger(false);
  }
  finger_.x += dx;
  scene().System<eng::InputQueue>().Push(
      eng::InputEvent::Pointer(eng::InputEvent::Type::PointerMove, finger_));
}

void AutoPlayer::LiftFinger() {
  if (!fingerDown_) return;
  scene().System<eng::InputQueue>().Push(
      eng::InputEvent::Pointer(eng::InputEvent::Type::PointerUp, finger_));
  fingerDown_ = false;
}

bool AutoPlayer::TapControl(const char* method) {
  const auto buttons = scene().FindObjectsOfType<eng::Button>(true);
  if (std::none_of(buttons.begin(), buttons.end(),
                   [&](const eng::Button* b) { return BoundTo(*b, method); })) {
    GameManager* gm = GameManager::Instance;
    const std::string_view m = method;
    if (m == "RePrepareStage") gm->RePrepareStage();
    if (m == "NextPrepareStage") gm->NextPrepareStage();
    return true;
  }
  // Where on the screen the control shows on top and takes a tap now. The finger goes
  // to the middle of what it found: a pulsing button's edge may have moved by the time
  // the tap is read.
  const float w = static_cast<float>(eng::Screen::width());
  const float h = static_cast<float>(eng::Screen::height());
  std::vector<eng::Vec2> hits;
  for (int row = 0; row < kTapRows; ++row)
    for (int col = 0; col < kTapColumns; ++col) {
      const eng::Vec2 point{(static_cast<float>(col) + 0.5f) * w / kTapColumns,
                            (static_cast<float>(row) + 0.5f) * h / kTapRows};
      const eng::OverlayHit hit = eng::ControlAt(scene(), point);
      const auto* button = dynamic_cast<const eng::Button*>(hit.control);
      if (button && hit.interactable && BoundTo(*button, method)) hits.push_back(point);
    }
  if (hits.empty()) return false;
  eng::Vec2 centre{0, 0};
  for (const eng::Vec2& p : hits) centre += p / static_cast<float>(hits.size());
  const eng::Vec2 point = *std::min_element(hits.begin(), hits.end(), [&](auto a, auto b) {
    return glm::distance(a, centre) < glm::distance(b, centre);
  });
  TapAt(point);
  return true;
}

void AutoPlayer::TapAt(eng::Vec2 point) {
  LiftFinger();
  auto& input = scene().System<eng::InputQueue>();
  input.Push(eng::InputEvent::Pointer(eng::InputEvent::Type::PointerDown, point));
  input.Push(eng::InputEvent::Pointer(eng::InputEvent::Type::PointerUp, point));
}

bool AutoPlayer::AnswerPublisherScreens() {
  const auto* ads = scene().FindObjectOfType<eng::AdMediationScreen>();
  const auto* review = scene().FindObjectOfType<eng::ReviewDialogScreen>();
  const Larkspur::AdsManager* manager = Larkspur::AdsManager::Instance;
  const eng::GameObject* loading = manager ? manager->pannelLoading.Get() : nullptr;
  const bool adUp = ads && ads->card() != eng::AdMediationScreen::Card::None;
  const bool dialogUp = review && review->dialogOpen();
  if (!adUp && !dialogUp && !(loading && loading->activeInHierarchy())) {
    closeTarget_.Reset();
    return false;
  }
  LiftFinger();
  // A rewarded video is watched to its end, so its reward is never lost.
  eng::Button* target = dialogUp ? review->notNowButton()
                        : adUp && ads->finished() ? ads->closeButton()
                                                  : nullptr;
  const double now = time().unscaledTime;
  if (target != closeTarget_.Get()) {
    closeTarget_.Reset(target);
    closeSince_ = now;
    closeTappedAt_ = -1;
  }
  const bool mayTap = closeTappedAt_ < 0 || now - closeTappedAt_ >= kRetapSeconds;
  if (target && target->gameObject().activeInHierarchy() && now - closeSince_ >= closeDelay &&
      mayTap) {
    const auto corners = target->gameObject().GetComponent<eng::RectTransform>()->GetWorldCorners();
    TapAt({(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f});
    closeTappedAt_ = now;
  }
  return true;
}

void AutoPlayer::CollectObstacles() {
  bombs_.clear();
  foodByLevel_.clear();
  eng::GameObject* stage = stage_.Get();
  if (!stage) return;
  // Kinds and levels are authored and stay as loaded through a run.
  for (Obstacle* o : stage->GetComponentsInChildren<Obstacle>(true)) {
    Watched w{o, &o->gameObject(), o->transform().VersionSlot()};
    if (o->ObstacleType() == ObstacleScoreType::BOMB)
      bombs_.push_back(w);
    else if (o->ObstacleType() == ObstacleScoreType::SAFE)
      foodByLevel_[o->Level()].push_back(w);
  }
}

const eng::GameObject* AutoPlayer::Sighted(Watched& w, float holeZ, float holeSize, float lookAhead,
                                           float& x, float& dz) {
  if (const uint64_t version = eng::Transform::SlotVersion(w.slot); version != w.version) {
    // Of an object gone the list may say anything: it is left where it was last seen,
    // and found gone below if that is within sight.
    if (const eng::GameObject* object = w.object.Get()) {
      const eng::Vec3 p = object->transform().position();
      w.x = p.x;
      w.z = p.z;
    }
    w.version = version;
  }
  x = w.x;
  dz = w.z - holeZ;
  if (dz < -holeSize * 0.5f || dz > lookAhead) return nullptr;
  const eng::GameObject* object = w.object.Get();
  return object && object->activeInHierarchy() ? object : nullptr;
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
  for (Watched& w : bombs_) {
    Seen seen{};
    if (!Sighted(w, holeZ, holeSize, lookAhead, seen.x, seen.dz)) continue;
    const Obstacle* o = w.obstacle.Get();
    if (o && o->Level() <= holeLevel) bombs.push_back(seen);
  }
  // What the magnet already holds rides with the hole: the next one is the target.
  // Only the hole's own level scores, and only what the hole's edge can reach. A
  // swallowed obstacle stays swallowed, so it leaves the list for good once seen.
  if (auto level = foodByLevel_.find(holeLevel); level != foodByLevel_.end()) {
    std::vector<Watched>& list = level->second;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      Watched& w = list[i];
      Seen seen{};
      if (Sighted(w, holeZ, holeSize, lookAhead, seen.x, seen.dz)) {
        const Obstacle* o = w.obstacle.Get();
        if (!o || o->GetHoleTrigger()) continue;
        if (!o->magnetEnable && std::abs(inLane(seen.x) - seen.x) < holeSize * 0.5f &&
            Reachable(*o))
          food.push_back(seen);
      }
      if (kept != i) list[kept] = std::move(w);
      ++kept;
    }
    list.resize(kept);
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

void AutoPlayer::Update() {
  if (AnswerPublisherScreens()) return;
  GameManager* gm = GameManager::Instance;
  if (!gm) return;
  if (gm->GetStageObject() != stage_.Get()) {
    stage_.Reset(gm->GetStageObject());
    CollectObstacles();
  }
  const GameState state = gm->State();
  if (state != seenState_) {
    seenState_ = state;
    stateSince_ = time().time;
    tappedAt_ = -1;
  }
  // One tap per screen: a stage change may take a fade before the state moves on.
  const double onScreen = time().time - stateSince_;
  // A tap that did not take (the screen still up well after it) is made again.
  const bool mayTap = tappedAt_ < 0 || time().time - tappedAt_ >= kRetapSeconds;
  if (state == GameState::DEATH && mayTap && onScreen >= retryDelay && TapControl("RePrepareStage"))
    tappedAt_ = time().time;
  if (state == GameState::END_SCENE && mayTap && onScreen >= nextDelay &&
      (nextStages > 0 || tappedAt_ >= 0) && TapControl("NextPrepareStage")) {
    if (tappedAt_ < 0) --nextStages;
    tappedAt_ = time().time;
  }
  if (state == GameState::READY) {
    if (readySince_ < 0) readySince_ = time().time;
    // A tap; if the stage is still waiting a moment later, another.
    if (time().time - readySince_ >= startDelay) {
      LiftFinger();
      PressFinger(true);
      LiftFinger();
      readySince_ = time().time;
    }
    return;
  }
  readySince_ = -1;
  if (state != GameState::PLAY) {
    LiftFinger();
    return;
  }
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
  const float width = eng::Screen::playWidth();
  // World units one pixel of drag asks for.
  const float perPixel = HoleDragInput::Magnitude(1.0f, width, drag->unitsPerScreenWidth) *
                         veer->DirectionA.x * veer->Multiplier;
  if (std::abs(perPixel) < 1e-6f) return;
  const float maxPx = kMaxDragPerFrame * width;
  // Whole steps of 1/256 pixel keep the finger's positions exact in a float, so the
  // movement the window layer reads back between two positions is exactly px.
  const float px =
      std::round(std::clamp(want / perPixel, -maxPx, maxPx) * kPixelSteps) / kPixelSteps;
  if (!fingerDown_) PressFinger(false);
  MoveFinger(px);
}
