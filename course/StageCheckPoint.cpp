/*
 * Watches a line across the course and plays out what happens when the hole reaches it. Start
 * launches one coroutine that compares the hole's z with the line every frame and hands over to
 * GateStep or RankStep, whose true result ends it. A gate's progress lives in a GateChase local to
 * that coroutine and moves from WAITING through RAISED and CHASING to COVERING. At the end line
 * RankStep counts marks until Ending, which queues tweens and returns; their landing callback sets
 * END_SCENE. Those callbacks reach the hole, chest, camera and canvas through eng::Ref, because
 * they run seconds later.
 */
#include "course/StageCheckPoint.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/input/Haptics.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tweens.h"
#include "game/CameraControl.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "hole/Hole.h"
#include "hole/HoleTrigger.h"
#include "hole/VeerManualTranslate.h"
#include "hud/GameCanvas.h"

namespace {

// Stone speeds relative to the hole's speed when the stone is hit.
constexpr float kChaseFactor = 1.5f;
constexpr float kCoverFactor = 3.0f;
// Caught: within this many seconds of stone travel of the hole, or of the cover point.
constexpr float kCatchReach = 0.1f;
constexpr float kCoverReach = 0.05f;
constexpr float kDeathBlend = 1.5f;
constexpr float kRankStepTime = 0.2f;

// Where the chest lands: this far past the camera's near plane, and this far below
// its centre line, scaled up to fill the lower screen.
constexpr float kChestDistance = 400;
constexpr float kChestDrop = 70;
constexpr float kChestBelowRoad = -400;
constexpr float kChestJumpPower = 350;
constexpr float kChestScale = 35;
constexpr float kBreathScale = 1.05f;

// Without a SaveManager haptics count as switched off.
bool HapticsOn() {
  return SaveManager::Instance && SaveManager::Instance->GetHaptics();
}

void Pulse(eng::HapticPattern pattern) {
  if (HapticsOn()) eng::Haptics::Get().Play(pattern);
}

// Drops the height, so that chase steps and distances are taken on the ground plane.
eng::Vec3 Flat(const eng::Vec3& v) {
  return {v.x, 0, v.z};
}

// A step of `length` toward `to`; none when already there.
eng::Vec3 StepToward(const eng::Vec3& from, const eng::Vec3& to, float length) {
  // The step is not capped at the remaining distance and may pass the target, so callers finish
  // with a reach test instead of waiting for an exact hit. The n > 0 check avoids dividing by
  // zero.
  const eng::Vec3 d = to - from;
  const float n = glm::length(d);
  return n > 0 ? d / n * length : eng::Vec3{0, 0, 0};
}

}  // namespace

// chestObject and updateSequence are left out because they are created while the stage runs.
void StageCheckPoint::Visit(eng::FieldVisitor& v) {
  v.Field("checkType", checkType);
  v.Field("passLevel", passLevel);
  v.Field("offsetZ", offsetZ);
  v.Field("stoneAnimation", stoneAnimation);
  v.Field("stoneObject", stoneObject);
  v.Field("endPoints", endPoints);
  v.Field("endParticles", endParticles);
  v.Field("endObjects", endObjects);
}

int StageCheckPoint::TierOfEndScore(int endScore) {
  // Turns the zero-based score into a count of marks: score 6 is 7 marks and tier 1, score 7 is 8
  // marks and tier 2.
  const int passEnd = endScore + 1;
  return passEnd >= 8 ? 2 : passEnd >= 5 ? 1 : 0;
}

void StageCheckPoint::Start() {
  // Started before the early return below, since gates need the watcher as much as the end line
  // does.
  updateSequence = StartSequence(UpdateSequence());
  if (checkType != CheckType::END || !GameManager::Instance) return;
  const int theme = static_cast<int>(GameManager::Instance->GetEndTheme());
  // The index in endObjects is the theme number, so at most one object stays active; a theme
  // outside the list switches them all off.
  for (size_t i = 0; i < endObjects.size(); ++i)
    if (eng::GameObject* o = endObjects[i].Get()) o->SetActive(static_cast<int>(i) == theme);
}

void StageCheckPoint::OnDestroy() {
  StopSequence(updateSequence);
}

eng::Vec3 StageCheckPoint::GetEndPoint() const {
  if (endPoints.empty() || !GameManager::Instance) return {0, 0, transform().position().z};
  // Clamping keeps the index valid: with 13 points a score of 15 uses point 12, and a negative
  // score uses point 0.
  const int score = std::clamp(GameManager::Instance->GetHoleEndScore(), 0,
                               static_cast<int>(endPoints.size()) - 1);
  const eng::GameObject* point = endPoints[static_cast<size_t>(score)].Get();
  return {0, 0, point ? point->transform().position().z : transform().position().z};
}

eng::Sequence StageCheckPoint::UpdateSequence() {
  GameManager* gm = GameManager::Instance;
  if (!gm) co_return;
  // Looked up once and then tested through the Ref every frame, so a destroyed hole leaves the
  // loop idling instead of being dereferenced.
  eng::Ref<Hole> holeObject(gm->GetHoleObject());
  GateChase chase;
  int passEnd = 0;
  // The wait sits in the loop's step expression, so the continue below still gives up the frame;
  // moved to the end of the body, it would be skipped and the loop would spin.
  for (;; co_await eng::NextFrame{}) {
    Hole* hole = holeObject.Get();
    if (!hole) continue;
    const float lineZ = transform().position().z;
    const float holeZ = hole->transform().position().z;

    // The stone rises for any hole, whatever its level. With the line at 100 and offsetZ at -20 it
    // rises at z 80. This comes before GateStep so that a stone raised on this frame can also be
    // struck on it.
    if (holeZ >= lineZ + offsetZ && checkType == CheckType::PASS &&
        chase.phase == GatePhase::WAITING) {
      if (eng::Animator* a = stoneAnimation.Get()) a->SetTrigger("Stone");
      chase.phase = GatePhase::RAISED;
    }
    if (holeZ >= lineZ) {
      // EndStage is called on every frame past the line until the ending starts, not just on the
      // first.
      if (checkType == CheckType::END)
        gm->EndStage();
      else if (GateStep(*gm, *hole, chase))
        co_return;
    }
    // A gate without end points gets false here at once, so the call is harmless for it.
    if (RankStep(*gm, holeZ, passEnd)) co_return;
  }
}

bool StageCheckPoint::GateStep(GameManager& gm, Hole& hole, GateChase& chase) {
  eng::GameObject* stone = stoneObject.Get();
  VeerManualTranslate* veer = hole.GetVeerTouch();
  // A gate with no stone is over immediately, whatever the hole's level, and raises no
  // onGatePassed.
  if (!stone) return true;
  // Tested on every frame, so a hole that grows to the level during the chase still gets through;
  // SetDeath(false) then takes back what the catch below may have set.
  if (gm.GetHoleLevel() >= passLevel) {
    if (veer) veer->SetDeath(false);
    onGatePassed.Raise();
    return true;
  }
  // A gate whose stone has no animator still chases with the stone itself.
  eng::Animator* anim = stoneAnimation.Get();
  eng::Transform& chaser = anim ? anim->transform() : stone->transform();
  const float dt = time().deltaTime;
  // Striking moves the phase to CHASING, so the next block runs on the same frame. A stone still
  // WAITING falls through to the false return further down.
  if (chase.phase == GatePhase::RAISED) StrikeStone(gm, *stone, chase);
  if (chase.phase == GatePhase::CHASING) {
    const eng::Vec3 s = stone->transform().position();
    const eng::Vec3 h = hole.transform().position();
    // Steps are applied to the chaser but measured from the stone. At a stone speed of 10 and 60
    // frames a second, a step is 10 * 1.5 / 60 = 0.25 units.
    chaser.SetPosition(chaser.position() +
                       StepToward(Flat(s), Flat(h), chase.stoneMoveSpeed * kChaseFactor * dt));
    // Uses the positions read before this frame's step. At speed 10 the reach is 1 unit; a hole
    // level with or beyond the stone in z counts as caught too, so it cannot slip past.
    if (glm::distance(Flat(s), Flat(h)) <= chase.stoneMoveSpeed * kCatchReach || h.z >= s.z) {
      chase.phase = GatePhase::COVERING;
      // From here the stone itself is moved, and an animator left running could write over its
      // position.
      if (anim) anim->SetEnabled(false);
      if (veer) veer->SetDeath(true);
    }
  }
  if (chase.phase != GatePhase::COVERING) return false;
  const eng::Vec3 h = hole.transform().position();
  // The cover point lies half the stone's size above the hole: a stone of size 4 aims 2 units up.
  // It is recomputed each frame, so it follows a hole that still moves.
  const eng::Vec3 p{h.x, h.y + chase.stoneSize * 0.5f, h.z};
  eng::Transform& st = stone->transform();
  const eng::Vec3 moved =
      st.position() + StepToward(st.position(), p, chase.stoneMoveSpeed * kCoverFactor * dt);
  st.SetPosition(moved);
  if (glm::distance(moved, p) > chase.stoneMoveSpeed * kCoverReach) return false;
  // Snaps away the remainder the reach allowed, so the stone rests exactly on the cover point
  // before the run is lost.
  st.SetPosition(p);
  onStoneCover.Raise();
  gm.DeathStage();
  return true;
}

void StageCheckPoint::StrikeStone(GameManager& gm, eng::GameObject& stone, GateChase& chase) {
  if (eng::Animator* anim = stoneAnimation.Get()) anim->SetTrigger("Hit");
  chase.phase = GatePhase::CHASING;
  onStoneHit.Raise();
  // Size and speed are sampled once, at the strike, so the chase keeps its pace if the hole
  // changes speed later. The x scale stands for the whole stone, which assumes uniform scaling.
  chase.stoneSize = stone.transform().lossyScale().x;
  chase.stoneMoveSpeed = gm.GetHoleSpeed();
  CameraControl* cam = gm.GetCameraControl();
  // Pass levels other than 1 and 2 keep the current camera.
  if (cam && passLevel == 1)
    cam->ActionCamChange(CameraType::LEVEL1_DEATH, kDeathBlend, eng::CameraBlend::Style::Linear);
  else if (cam && passLevel == 2)
    cam->ActionCamChange(CameraType::LEVEL2_DEATH, kDeathBlend, eng::CameraBlend::Style::Linear);
}

// passEnd is the index of the next mark to light, kept by the caller between frames. At most one
// mark is lit per call, so a hole that crosses several in one frame has them lit in order over the
// following frames.
bool StageCheckPoint::RankStep(GameManager& gm, float holeZ, int& passEnd) {
  const GameState state = gm.State();
  if ((state != GameState::END && state != GameState::END_SCENE) ||
      passEnd >= static_cast<int>(endPoints.size()))
    return false;
  const size_t i = static_cast<size_t>(passEnd);
  eng::GameObject* point = endPoints[i].Get();
  if (!point || holeZ < point->transform().position().z) return false;
  // endParticles may be shorter than endPoints; a mark without an effect still counts but gives no
  // haptic pulse.
  eng::GameObject* effect = i < endParticles.size() ? endParticles[i].Get() : nullptr;
  if (effect && !effect->activeSelf()) {
    effect->SetActive(true);
    Pulse(eng::HapticPattern::MediumImpact);
  }
  GameCanvas* canvas = gm.GetGameCanvas();
  if (canvas) canvas->AddRankSprite(passEnd, point->Find("Rank"), kRankStepTime);
  onRankStep.Raise(passEnd);
  ++passEnd;
  // With an end score of 3, marks 0 to 3 are lit; passEnd is then 4, the test fails and the ending
  // plays for score 3, tier 0. A score beyond the list ends on the last mark.
  if (passEnd <= gm.GetHoleEndScore() && passEnd < static_cast<int>(endPoints.size())) return false;
  if (canvas) canvas->EndRankSprite(kRankStepTime);
  Ending(TierOfEndScore(passEnd - 1));
  return true;
}

void StageCheckPoint::Ending(int score) {
  GameManager* gm = GameManager::Instance;
  if (!gm) return;
  score = std::clamp(score, 0, 2);
  // Removes the chest of an earlier call, so that calling this twice does not leave two.
  if (eng::GameObject* old = chestObject.Get()) scene().DestroyImmediate(old);
  chestObject.Reset();
  GameCanvas* canvas = gm->GetGameCanvas();
  if (canvas) canvas->StartEnding();

  Hole* hole = gm->GetHoleObject();
  CameraControl* cam = gm->GetCameraControl();
  // The view is captured before TurnCameraToChest is queued, so the chest's target is fixed from
  // the camera as it stands now.
  const ChestView view =
      ChestViewFrom(cam, hole ? hole->transform().position() : transform().position());
  if (hole) ReactHole(*hole, score);
  if (score >= 1 && cam) TurnCameraToChest(*cam);
  eng::GameObject* chest = SpawnChest(*gm, score);
  if (canvas) canvas->ShowEndBanner();

  // State first: the clear screen is up when the gems start to fly.
  auto landed = [gm, canvasRef = eng::Ref<GameCanvas>(canvas),
                 chestRef = eng::Ref<eng::GameObject>(chest), holeRef = eng::Ref<Hole>(hole),
                 self = eng::Ref<StageCheckPoint>(this), score] {
    gm->SetState(GameState::END_SCENE);
    eng::GameObject* c = chestRef.Get();
    eng::GameObject* up = c ? c->Find("Up") : nullptr;
    const eng::Vec3 from = up        ? up->transform().position()
                           : holeRef ? holeRef->transform().position()
                                     : eng::Vec3{0, 0, 0};
    if (canvasRef) canvasRef->CreateClearGem(from);
    if (c) {
      if (eng::GameObject* fx = c->Find("Effect")) fx->SetActive(true);
      if (score == 2)
        if (eng::GameObject* fx = c->Find("Special Effect")) fx->SetActive(true);
    }
    Pulse(eng::HapticPattern::Failure);
    if (self) self->onChestOpened.Raise();
  };
  // Tiers 1 and 2 wait for the hole's 1.3 s reaction to finish. FlyChest calls landed one second
  // after the wait, and the branch without a chest adds that same second, so END_SCENE comes at
  // 2.3 s, or 1.8 s for tier 0, either way.
  const float wait = score > 0 ? 1.3f : 0.8f;
  if (chest)
    FlyChest(*chest, view, wait, landed);
  else
    eng::NewTweenSequence()
        .SetLink(gameObject())
        .AppendInterval(wait + 1.0f)
        .AppendCallback(landed);
}

StageCheckPoint::ChestView StageCheckPoint::ChestViewFrom(const CameraControl* cam,
                                                          const eng::Vec3& holePos) {
  // Both returns fill ChestView by position, so their values must stay in the order of its fields.
  const eng::VirtualCamera* view = cam ? cam->GetCurrentVirtualCamera() : nullptr;
  // Without a live view the chest still lands ahead of the hole, looking down the course.
  if (!view)
    return {holePos, holePos + eng::Vec3{0, 20, -30}, eng::kForward, eng::kUp, eng::Vec3{0, 0, 0},
            0.3f};
  const eng::Transform& t = view->transform();
  return {holePos, t.position(), t.forward(), t.up(), t.eulerAngles(), view->lens.nearClipPlane};
}

void StageCheckPoint::ReactHole(Hole& hole, int score) {
  eng::Transform& ht = hole.transform();
  // The scale is read before any tween starts, so both branches bring the hole back to its present
  // size.
  const eng::Vec3 s = ht.localScale();
  eng::TweenSequence seq = eng::NewTweenSequence();
  seq.SetLink(gameObject()).AppendInterval(0.6f);
  if (score >= 1) {
    // 0.6 + 0.5 + 0.2 puts the end of the bounce at 1.3 s, the time given to InsertCallback, which
    // counts from the start of the sequence. Change the durations and that number must follow.
    seq.Append(eng::DOScale(ht, s * 0.3f, 0.5f).SetEase(eng::Ease::InOutBack))
        .Append(eng::DOScale(ht, s, 0.2f).SetEase(eng::Ease::OutBounce))
        .InsertCallback(1.3f, [holeRef = eng::Ref<Hole>(&hole)] {
          if (holeRef)
            if (HoleTrigger* trigger = holeRef->GetHoleTrigger())
              trigger->CreateEffect(kChestCreateEffect);
        });
  } else {
    seq.Append(eng::DOScale(ht, s * 1.3f, 0.2f).SetEase(eng::Ease::OutBack))
        .Append(eng::DOScale(ht, s, 0.2f).SetEase(eng::Ease::InCubic));
  }
}

void StageCheckPoint::TurnCameraToChest(CameraControl& cam) {
  eng::TweenSequence seq = eng::NewTweenSequence();
  // The chest view starts at 0.6 s and the END view at 1.0 s, its blend done by 1.2 s, just before
  // the chest appears at 1.3 s.
  seq.SetLink(gameObject())
      .AppendInterval(0.6f)
      .AppendCallback([camRef = eng::Ref<CameraControl>(&cam)] {
        if (camRef)
          camRef->ActionCamChange(CameraType::CHEST, 0.3f, eng::CameraBlend::Style::EaseOut);
      })
      .AppendInterval(0.4f)
      .AppendCallback([camRef = eng::Ref<CameraControl>(&cam)] {
        if (camRef)
          camRef->ActionCamChange(CameraType::END, 0.2f, eng::CameraBlend::Style::EaseOut);
      });
}

eng::GameObject* StageCheckPoint::SpawnChest(GameManager& gm, int score) {
  const std::string path = ChestPath(score);
  auto tmpl = eng::Resources::Load<eng::Template>(path);
  if (!tmpl) {
    // The stage was checked for its chests when it loaded; should one vanish
    // since, the player still gets the clear screen and the gems.
    spdlog::error("ending: chest \"{}\" is missing: {}", path, eng::Resources::LastError());
    return nullptr;
  }
  eng::GameObject* stage = gm.GetStageObject();
  eng::GameObject* chest = eng::Instantiate(scene(), *tmpl, stage ? &stage->transform() : nullptr);
  // Parks the chest at the world origin, whatever the stage's transform, until FlyChest places it.
  chest->transform().SetPosition({0, 0, 0});
  chestObject.Reset(chest);
  return chest;
}

void StageCheckPoint::FlyChest(eng::GameObject& chest, const ChestView& view, float wait,
                               std::function<void()> landed) {
  eng::Transform& ct = chest.transform();
  // With a near plane of 0.3 the chest lands 400.3 units along the view and 70 below its centre.
  const eng::Vec3 target =
      view.camPos + view.camForward * (view.camNear + kChestDistance) - view.camUp * kChestDrop;
  eng::TweenSequence seq = eng::NewTweenSequence();
  // The zero-length move puts the chest under the road at the hole's z only after the wait. The
  // one-second jump is the longest of the joined tweens, so it decides when landed runs.
  // FastBeyond360 keeps the 540 degrees as one and a half turns instead of taking the shortest way
  // round.
  seq.SetLink(gameObject())
      .AppendInterval(wait)
      .Append(eng::DOMove(ct, {0, kChestBelowRoad, view.holePos.z}, 0))
      .AppendCallback([] { Pulse(eng::HapticPattern::LightImpact); })
      .Append(eng::DOJump(ct, target, kChestJumpPower, 1, 1.0f).SetEase(eng::Ease::OutCirc))
      .Join(eng::DOScale(ct, kChestScale, 0.3f).SetEase(eng::Ease::OutQuint))
      .Join(eng::DOLocalRotate(ct, view.camEuler + eng::Vec3{-90, 540, 0}, 0.75f,
                               eng::RotateMode::FastBeyond360)
                .SetEase(eng::Ease::OutBack))
      .AppendCallback(std::move(landed));
  // These turns come after landed, so the clear screen is already up while the chest settles. Join
  // starts the "Up" part's turn together with the chest's own.
  if (eng::GameObject* up = chest.Find("Up")) {
    seq.Append(eng::DOLocalRotate(ct, {-15, 210, -10}, 0.75f).SetEase(eng::Ease::OutElastic))
        .Join(eng::DOLocalRotate(up->transform(), {-120, 0, 0}, 0.75f)
                  .SetEase(eng::Ease::OutElastic));
  } else {
    seq.Append(eng::DOLocalRotate(ct, {-15, 210, -10}, 0.75f).SetEase(eng::Ease::OutElastic));
  }
  // The breathing is a tween of its own because it loops for ever, which would leave the sequence
  // without an end. It reads the scale once the chest has grown, so it swings between 35 and
  // 36.75.
  seq.AppendCallback([chestRef = eng::Ref<eng::GameObject>(&chest)] {
    if (!chestRef) return;
    eng::Transform& t = chestRef->transform();
    eng::DOScale(t, t.localScale() * kBreathScale, 0.75f)
        .SetEase(eng::Ease::OutCirc)
        .SetLoops(-1, eng::LoopType::Yoyo);
  });
}

ENG_REGISTER_COMPONENT(StageCheckPoint)
