/*
 * Runs one obstacle of a stage through sequences begun in Start: trigger reaction, path walking,
 * ground probing and extra gravity. Awake leaves the body kinematic until SetActive, and the
 * recurring work of the sequences waits for both the active flag and the PLAY state. TriggerUpdate
 * arms the obstacle once when the hole comes near, SetPoint then stores a direction or start
 * position, and TriggerMove uses it frame by frame. ProbeGround maintains isFalling, which
 * CustomGravity reads, while a magnet stops the obstacle's own movement and holds off the extra
 * gravity.
 */
#include "obstacles/Obstacle.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animation.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"
#include "game/AssetPaths.h"
#include "game/GameManager.h"
#include "game/Util.h"
#include "hole/GroundControl.h"
#include "hole/Hole.h"

ENG_REGISTER_COMPONENT(Obstacle)

namespace {

// Multiplied with the hole's speed in TriggerMove: at a hole speed of 5, a chaser moves at up to 3
// units per second and an avoider at up to 2.
constexpr float kChaseSpeedFactor = 0.6f;
constexpr float kAvoidSpeedFactor = 0.4f;
// A translating obstacle covers its whole offset in half a second.
constexpr float kTranslateRate = 2.0f;
constexpr float kProbePeriod = 0.1f;
constexpr float kProbeRadiusFactor = 1.1f;
constexpr float kProbeLengthFactor = 0.5f;
constexpr float kGravityPeriod = 0.2f;
// A shorter Delay on a path is skipped altogether, so the walker goes straight on without firing
// Idle and Run again.
constexpr float kShortestPause = 0.1f;
// Indexed by unitLevel, which must pass IsLevel first.
constexpr std::array<float, 3> kAutoGravityByLevel{5.0f, 75.0f, 300.0f};
constexpr int kLevelCount = 3;
constexpr int kRandomIdleCount = 3;

constexpr float kRimPulseAmount = 0.3f;
constexpr float kRimPulseStep = 0.5f;
constexpr const char* kRimColorT1 = "#FF9090";
constexpr const char* kRimColorDark = "#870000";

bool IsLevel(int level) {
  return level >= 0 && level < kLevelCount;
}

// The lower bound wins when the bounds cross, so a band narrower than nothing
// still gives one answer instead of undefined behaviour.
float ClampLowFirst(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// Sorts the bounds because an end offset may be negative: a start of 4 and an offset of -3 give
// the range 1 to 4.
float ClampBetween(float v, float a, float b) {
  return ClampLowFirst(v, std::min(a, b), std::max(a, b));
}

// A zero vector stays zero instead of turning into NaNs.
eng::Vec3 Normalized(const eng::Vec3& v) {
  const float length = glm::length(v);
  return length > 1e-5f ? v / length : eng::Vec3{0, 0, 0};
}

// The object's names down from its root, each numbered among the siblings of the
// same name before it: unique within the scene, and unchanged by objects of other
// names added anywhere or by objects added after it.
std::string StableKey(const eng::Transform& t) {
  // The second "Rock" under a single root "Stage" gets "/Stage#0/Rock#1".
  std::string key;
  for (const eng::Transform* at = &t; at; at = at->parent()) {
    const auto& siblings =
        at->parent() ? at->parent()->children() : at->gameObject().scene().RootTransforms();
    const std::string& name = at->gameObject().name();
    const auto self = std::find(siblings.begin(), siblings.end(), at);
    const auto twins = std::count_if(siblings.begin(), self, [&](const eng::Transform* s) {
      return s->gameObject().name() == name;
    });
    // The walk goes from the object up to its root, so each name is put in front of those already
    // collected.
    key.insert(0, "/" + name + "#" + std::to_string(twins));
  }
  return key;
}

// The game manager, when a run is in play.
GameManager* PlayingManager() {
  // Callers test the pointer alone: it is null both without a manager and in any state other than
  // PLAY.
  GameManager* gm = GameManager::Instance;
  return gm && gm->State() == GameState::PLAY ? gm : nullptr;
}

}  // namespace

// Pos is an offset from the walk's start position, Duration the time of the leg that leads to this
// waypoint, and Delay the pause before setting off towards it.
void PathWay::Visit(eng::FieldVisitor& v) {
  v.Field("Pos", Pos);
  v.Field("Duration", Duration);
  v.Field("Delay", Delay);
}

void Obstacle::Visit(eng::FieldVisitor& v) {
  v.Field("obstacleType", obstacleType);
  v.Field("unitType", unitType);
  v.Field("unitLevel", unitLevel);
  v.Field("destroyEffect", destroyEffect);
  v.Field("anim", anim);
  v.Field("gravityScale", gravityScale);
  v.Field("autoScale", autoScale);
  v.Field("triggerType", triggerType);
  v.Field("triggerAnimEvent", triggerAnimEvent);
  v.Field("triggerZOffset", triggerZOffset);
  v.Field("triggerEndOffset", triggerEndOffset);
  v.Field("groundLayer", groundLayer);
  v.Field("animIdleEvent", animIdleEvent);
  v.Field("animFallingEvent", animFallingEvent);
  v.Field("isFalling", isFalling);
  v.Field("partitionParent", partitionParent);
  v.Field("movementPath", movementPath);
  v.Field("autoScaleValue", autoScaleValue);
}

eng::Rigidbody* Obstacle::GetRigidbody() const {
  return rb.Get();
}
eng::Collider* Obstacle::GetCollider() const {
  return col.Get();
}

// The references are taken first because SetDeactive works on the cached body.
void Obstacle::Awake() {
  col.Reset(gameObject().GetComponent<eng::Collider>());
  rb.Reset(gameObject().GetComponent<eng::Rigidbody>());
  SetDeactive();
}

void Obstacle::Start() {
  StartRandomIdle();
  if (unitType == ObstacleUnitType::PARTITON) {
    // Pieces listen to their base, so one break there frees all the pieces subscribed to it.
    if (Obstacle* base = partitionParent.Get())
      partitionBreakSubscription_ = base->onPartitionBreak.Subscribe([this] { PartitionBreak(); });
    // A piece counts as falling from the start, so extra gravity applies once it is freed. Without
    // an animator it is not probed, and the flag then stays set here.
    isFalling = true;
    if (anim) StartSequence(UpdateFlying());
  } else {
    StartSequence(UpdateFlying());
    // The handle is kept so that SetActive can wake the sequence from its dormant wait.
    triggerSequence_ = StartSequence(TriggerUpdate());
  }
  if (unitType == ObstacleUnitType::MOVEMENT) StartSequence(MovementUpdate());
  StartSequence(CustomGravity());
  if (obstacleType == ObstacleScoreType::BOMB) StartBombLook();
}

void Obstacle::OnDestroy() {
  // The handler captures this, so it must not outlive the obstacle.
  partitionBreakSubscription_.Release();
}

void Obstacle::SetDeactive() {
  active = false;
  if (eng::Rigidbody* body = rb.Get()) {
    body->SetIsKinematic(true);
    body->SetFreezeRotation(true);
  }
}

void Obstacle::SetActive() {
  active = true;
  // The flag is set before the wake because the woken sequence waits on it. Activation before
  // Start has no sequence to wake and needs none: TriggerUpdate then finds the flag already set.
  if (triggerSequence_) scene().sequences().Wake(triggerSequence_.id);
  // A piece stays kinematic until PartitionBreak or SetMagnet frees it, and a translating obstacle
  // is placed by TriggerMove rather than by physics.
  const bool staysKinematic =
      unitType == ObstacleUnitType::PARTITON || triggerType == ObstacleTriggerType::TRANSLATE;
  if (eng::Rigidbody* body = rb.Get(); body && !staysKinematic) body->SetIsKinematic(false);
}

void Obstacle::PartitionBreak() {
  // Both the base's event and other callers may lead here; the body is released just the first
  // time.
  if (isPartitionBreak) return;
  isPartitionBreak = true;
  if (eng::Rigidbody* body = rb.Get()) {
    body->SetIsKinematic(false);
    body->SetFreezeRotation(false);
  }
}

void Obstacle::FireAnimTrigger(const std::string& name) {
  // An empty name means that no trigger is set up for the event, and an obstacle without an
  // animator is passed over as well.
  if (eng::Animator* animator = anim.Get(); animator && !name.empty()) animator->SetTrigger(name);
}

// Obstacles sharing one animation start at different points of it.
void Obstacle::StartRandomIdle() {
  eng::Animator* animator = anim.Get();
  if (!animator) return;
  // The key ties the draws to the obstacle's place in the hierarchy rather than to the order in
  // which obstacles start.
  eng::RandomStream random =
      scene().random().Stream("obstacle set-up").Fork(StableKey(transform()));
  animator->SetInteger("Random", random.Range(0, kRandomIdleCount));
  const eng::Animator::StateInfo state = animator->GetCurrentStateInfo(0);
  animator->Play(state.name, 0, random.Value());
}

void Obstacle::StartBombLook() {
  const auto objectMaterial = eng::Resources::Load<eng::Material>(AssetPaths::kThemeObject);
  if (!objectMaterial) return;
  const GameManager* gm = GameManager::Instance;
  const StageTheme theme = gm ? gm->GetStageTheme() : StageTheme::T1;
  const eng::Color rim = Util::ToColor(theme == StageTheme::T1 ? kRimColorT1 : kRimColorDark);
  for (eng::Renderer* renderer : gameObject().GetComponentsInChildren<eng::Renderer>()) {
    // Only matching renderers get their own material, so the others keep sharing theirs.
    const auto shared = renderer->sharedMaterial();
    if (!shared || shared->shader != objectMaterial->shader) continue;
    std::shared_ptr<eng::Material> own = renderer->material();
    own->SetColor("_RimColor", rim);
    // Read before the pulse starts, since the tween overwrites this value and must know where to
    // return.
    const float restAmount = own->GetFloat("_RimAmount");
    auto get = [own] { return own->GetFloat("_RimAmount"); };
    // Hundreds of pulses set their value every frame: each finds its place once.
    auto set = [own, slot = static_cast<float*>(nullptr)](float value) mutable {
      if (!slot) slot = &own->FloatSlot("_RimAmount");
      *slot = value;
    };
    // One cycle lasts 1.5 seconds: half a second to 0.3, half a second back to the resting amount
    // and half a second of rest. It repeats without end, so it is linked to the object.
    eng::NewTweenSequence()
        .Append(eng::To(get, set, kRimPulseAmount, kRimPulseStep))
        .Append(eng::To(get, set, restAmount, kRimPulseStep))
        .AppendInterval(kRimPulseStep)
        .SetLoops(-1, eng::LoopType::Restart)
        .SetLink(gameObject());
  }
}

eng::Sequence Obstacle::TriggerUpdate() {
  for (;;) {
    // A dormant obstacle does nothing here: it waits, without being looked at every
    // frame, for the frame in which it is first seen activated (SetActive wakes it).
    if (!active) {
      co_await eng::WaitForFlagWhenWoken{&active};
    }
    if (GameManager* gm = PlayingManager(); gm && active) {
      // Cheapest tests first: most obstacles never arm, or armed long ago.
      const bool mayArm = !ptEnable && triggerZOffset < 0 && gm->holeLevel >= unitLevel;
      const Hole* hole = mayArm ? gm->GetHoleObject() : nullptr;
      // The offset is negative here, so the obstacle arms before the hole reaches it: at z 50 with
      // an offset of -10, it arms once the hole is at z 40 or beyond.
      const bool holeInReach =
          hole && hole->transform().position().z >= transform().position().z + triggerZOffset;
      if (holeInReach) {
        // Set once and not cleared in this sequence, so the trigger animation and the stored point
        // belong to a single arming.
        ptEnable = true;
        if (triggerType != ObstacleTriggerType::NONE) FireAnimTrigger(triggerAnimEvent);
        SetPoint();
      }
      if (Reacts()) {
        TriggerMove();
      } else if (ptEnable || triggerZOffset >= 0) {
        // Armed already or never arming, and not moving on its own: nothing here can
        // change for it again, so it stops costing a turn every frame.
        co_return;
      }
    }
    co_await eng::NextFrame{};
  }
}

bool Obstacle::Reacts() const {
  return triggerType == ObstacleTriggerType::CHASE || triggerType == ObstacleTriggerType::AVOID ||
         triggerType == ObstacleTriggerType::TRANSLATE;
}

// Captures the aim at the moment of arming; later hole movement does not turn the obstacle. The
// height is dropped after normalizing, so a height difference slows it: a hole 3 away on x and 4
// below gives an x of 0.6, not 1.
void Obstacle::SetPoint() {
  const GameManager* gm = GameManager::Instance;
  const Hole* hole = gm ? gm->GetHoleObject() : nullptr;
  if (!hole) return;
  const eng::Vec3 self = transform().position();
  const eng::Vec3 holePos = hole->transform().position();
  switch (triggerType) {
    case ObstacleTriggerType::AVOID:
      ptDir = Normalized(self - holePos);
      ptDir.y = 0;
      break;
    case ObstacleTriggerType::CHASE:
      ptDir = Normalized(holePos - self);
      ptDir.y = 0;
      break;
    case ObstacleTriggerType::TRANSLATE:
      ptStartPos = self;
      break;
    case ObstacleTriggerType::NONE:
      break;
  }
}

void Obstacle::TriggerMove() {
  GameManager* gm = PlayingManager();
  // Until the obstacle is armed, ptDir and ptStartPos have not been set by SetPoint, so there is
  // nothing to move by.
  if (!gm || !ptEnable || magnetEnable) return;
  const float dt = time().deltaTime;
  const eng::Vec3 pos = transform().position();
  if (triggerType == ObstacleTriggerType::TRANSLATE) {
    const eng::Vec3 end = ptStartPos + triggerEndOffset;
    // With an x offset of 6 the speed is 12 units per second, so x arrives after half a second.
    // From then on the clamp holds x and z at the end, whatever the frame length.
    const eng::Vec3 next = pos + (end - ptStartPos) * kTranslateRate * dt;
    transform().SetPosition({ClampBetween(next.x, ptStartPos.x, end.x), next.y,
                             ClampBetween(next.z, ptStartPos.z, end.z)});
    return;
  }
  const Hole* hole = gm->GetHoleObject();
  const GroundControl* ground = hole ? hole->GetGroundGenerator() : nullptr;
  const eng::Collider* collider = col.Get();
  if (!ground || !collider) return;
  const float factor =
      triggerType == ObstacleTriggerType::CHASE ? kChaseSpeedFactor : kAvoidSpeedFactor;
  const eng::Vec3 next = pos + ptDir * dt * gm->GetHoleSpeed() * factor;
  // Subtracts the collider's full width, not half: on ground 10 wide, an obstacle 1 wide keeps its
  // centre within -4 and 4, half a unit short of the edge on either side.
  const float limit = ground->GetGroundSize().x * 0.5f - collider->bounds().size().x;
  transform().SetPosition({ClampLowFirst(next.x, -limit, limit), next.y, next.z});
}

eng::Sequence Obstacle::MovementUpdate() {
  // A path needs a leg to walk; Validate reports the shorter ones.
  if (movementPath.size() < 2) co_return;
  // Applied once when the sequence starts, even while the obstacle is dormant. The offsets of the
  // later legs count from the position reached here.
  transform().SetPosition(transform().position() + movementPath[0].Pos);
  const eng::Vec3 start = transform().position();
  eng::Vec3 previous = start;
  // The walker already stands at its start, so the first leg leads to the second waypoint. With
  // three waypoints the index then runs 1, 2, 0, 1.
  size_t index = 1;
  float elapsed = 0;
  bool running = false;
  for (;;) {
    // Ends the walk for good: clearing the magnet flag afterwards does not restart this sequence.
    if (magnetEnable || holeTrigger) co_return;
    if (active && PlayingManager()) {
      // Fires Run when walking begins or resumes after a pause, not in each frame.
      if (!running) {
        running = true;
        FireAnimTrigger("Run");
      }
      const PathWay& leg = movementPath[index];
      const eng::Vec3 target = start + leg.Pos;
      // Keeps a Duration of zero from dividing zero by zero. Such a leg shows the old position for
      // one frame, and the next leg then starts from its target.
      const float duration = std::max(leg.Duration, std::numeric_limits<float>::min());
      transform().SetPosition(previous + (target - previous) * (elapsed / duration));
      // Looking at the position the walker already occupies would give no direction.
      if (glm::length(target - transform().position()) > 0) transform().LookAt(target);
      elapsed += time().deltaTime;
      if (elapsed >= leg.Duration) {
        // The next leg starts from the exact waypoint, not from where the last frame stopped, so
        // errors do not add up over the laps.
        previous = target;
        elapsed = 0;
        index = (index + 1) % movementPath.size();
        // The index has already moved on, so this is the Delay of the waypoint walked to next.
        if (const float pause = movementPath[index].Delay; pause >= kShortestPause) {
          running = false;
          FireAnimTrigger("Idle");
          co_await eng::WaitSeconds{pause};
        }
      }
    }
    co_await eng::NextFrame{};
  }
}

// Looks the physics world up on first use and keeps the pointer, since the probe and the gravity
// push ask for it again and again.
eng::PhysicsWorld& Obstacle::Physics() {
  if (!physics_) physics_ = &scene().System<eng::PhysicsWorld>();
  return *physics_;
}

eng::Sequence Obstacle::UpdateFlying() {
  for (;;) {
    if (active && PlayingManager()) ProbeGround();
    // A dormant obstacle, as most of a stage is, would only wait again at each turn.
    co_await eng::WaitPeriodsUntilFlag{kProbePeriod, &active};
  }
}

void Obstacle::ProbeGround() {
  const eng::Rigidbody* body = rb.Get();
  // A kinematic body does not fall by itself, so isFalling keeps its last value until the body is
  // released.
  if (!body || body->isKinematic()) return;
  const eng::Collider* collider = col.Get();
  if (!collider) return;
  const eng::Bounds b = collider->bounds();
  eng::RaycastHit hit;
  // For a collider 2 wide and 4 high, the cast goes down from the centre with a radius of 1.1 and
  // a length of 2, which is the distance to its underside.
  const bool grounded =
      groundProbe_.Cast(Physics(), b.center, kProbeRadiusFactor * b.extents.x, -eng::kUp,
                        kProbeLengthFactor * b.size().y, static_cast<uint32_t>(groundLayer), hit);
  // Triggers fire on a change of state alone; otherwise each probe would start the same animation
  // again.
  if (grounded && isFalling) {
    isFalling = false;
    FireAnimTrigger(animIdleEvent);
  } else if (!grounded && !isFalling) {
    isFalling = true;
    FireAnimTrigger(animFallingEvent);
  }
}

eng::Sequence Obstacle::CustomGravity() {
  for (;;) {
    // The obstacle's own flags first: they rule out most obstacles without a look-up.
    const bool mayApply = active && gravityScale > 1 && isFalling && !magnetEnable;
    eng::Rigidbody* body = mayApply ? rb.Get() : nullptr;
    const bool applies = body && !body->IsSleeping() && PlayingManager() && !body->isKinematic();
    if (applies) {
      // One push per period, sized so that its average equals a steady extra gravity.
      const eng::Vec3 gravity = Physics().gravity();
      // With a gravityScale of 5 and a fixed step of 0.02, the push is 4 * 10 = 40 times gravity
      // for one step in ten. That averages 4 times, which with normal gravity makes 5.
      body->AddForce(gravity * (gravityScale - 1) * (kGravityPeriod / time().fixedDeltaTime),
                     eng::ForceMode::Acceleration);
    }
    co_await eng::WaitPeriodsUntilFlag{kGravityPeriod, &active};
  }
}

void Obstacle::SetMagnet() {
  FireAnimTrigger(animFallingEvent);
  // This flag makes TriggerMove and CustomGravity skip their work and MovementUpdate end.
  magnetEnable = true;
  eng::Rigidbody* body = rb.Get();
  if (unitType == ObstacleUnitType::PARTITON) {
    if (body) body->SetIsKinematic(false);
    // Only a piece without a parent acts as the base and tells its subscribers; a piece that has
    // one frees just itself.
    if (!partitionParent) onPartitionBreak.Raise();
    // The holder's animation is switched off so that it no longer plays over a piece now left to
    // physics.
    if (eng::Transform* holder = transform().parent())
      if (auto* legacy = holder->gameObject().GetComponent<eng::Animation>())
        legacy->SetEnabled(false);
  }
  if (body) body->SetFreezeRotation(false);
}

// Clears the flag but leaves the body as SetMagnet made it: rotation stays free, and a released
// piece does not become kinematic again. Gravity pushes and trigger movement can resume.
void Obstacle::ReleaseMagnet() {
  FireAnimTrigger(animIdleEvent);
  magnetEnable = false;
}

void Obstacle::SetAutoScaleGravity() {
  if (!autoScale || !IsLevel(unitLevel)) return;
  gravityScale = kAutoGravityByLevel[static_cast<size_t>(unitLevel)];
  // The scale table is optional: unless it has one entry per level, the gravity set above still
  // applies and the size stays as authored.
  if (autoScaleValue.size() != kLevelCount) return;
  const float s = autoScaleValue[static_cast<size_t>(unitLevel)];
  // Pieces are scaled through their shared holder, which keeps their spacing in proportion. The
  // scale is assigned, not multiplied, so several pieces setting the same value do not compound
  // it.
  if (unitType == ObstacleUnitType::PARTITON) {
    if (eng::Transform* holder = transform().parent()) holder->SetLocalScale({s, s, s});
  } else {
    transform().SetLocalScale({s, s, s});
  }
}

// Collects the problems instead of stopping at the first, and changes nothing; an empty list means
// that these checks found none.
std::vector<std::string> Obstacle::Validate() const {
  std::vector<std::string> problems;
  const std::string where = gameObject().Path() + ": Obstacle.";
  auto outOfRange = [&](const char* field, int value, const char* expected) {
    problems.push_back(where + field + " is " + std::to_string(value) + ", expected " + expected);
  };
  if (!IsLevel(unitLevel)) outOfRange("unitLevel", unitLevel, "0, 1 or 2");
  // An enum field can hold a number that has no named value, so the raw integer is checked.
  if (const int v = static_cast<int>(obstacleType); v < 0 || v > 2)
    outOfRange("obstacleType", v, "0 (NONE), 1 (SAFE) or 2 (BOMB)");
  if (const int v = static_cast<int>(unitType); v < 0 || v > 2)
    outOfRange("unitType", v, "0 (STATIC), 1 (PARTITON) or 2 (MOVEMENT)");
  if (const int v = static_cast<int>(triggerType); v < 0 || v > 3)
    outOfRange("triggerType", v, "0 (NONE), 1 (CHASE), 2 (AVOID) or 3 (TRANSLATE)");
  if (unitType == ObstacleUnitType::MOVEMENT && movementPath.size() < 2)
    problems.push_back(where + "movementPath has " + std::to_string(movementPath.size()) +
                       " waypoints, a walker needs at least 2");
  return problems;
}
