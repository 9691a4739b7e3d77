/*
 * Runs the hole's physics and its animations. Obstacles normally rest on the real ground; when one
 * the hole can take enters the trigger, its collisions are switched to a ground mesh with an
 * opening, it is parented to the object that carries the hole, and a repeating magnet step pulls
 * it in until it is marked as swallowed or leaves the trigger. Obstacles of the TRANSLATE kind are
 * scored and tipped over instead. Resizing, pulsing, swelling and flashing are sequences spread
 * over frames, and each stops its predecessor first, so two never write the same value.
 */
#include "hole/Hole.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/FloatFunctions.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "game/GameManager.h"
#include "hole/GroundControl.h"
#include "hole/HoleTrigger.h"
#include "hole/VeerManualTranslate.h"
#include "obstacles/Obstacle.h"

namespace {
constexpr float kThird = 1.0f / 3.0f;
// Indexed by hole level: green for 0, blue for 1, red for 2. ShowIndicatorLevel checks the range
// before indexing.
constexpr eng::Color kLevelColors[] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
// Strength of the magnet gained per hole level.
constexpr float kMagnetPerLevel = 0.3f;
constexpr int kFlashCount = 2;
constexpr float kFlashInterval = 0.2f;
constexpr float kTipDuration = 0.3f;
constexpr float kTipAngle = 30;
// A hole smaller than this share of an obstacle's depth cannot tip it over.
constexpr float kTipMinimumShare = 0.3f;
constexpr float kTipHideDelay = 2;
constexpr const char* kExplosionPath = "Effect/Explosion";
constexpr const char* kModelChild = "Model";

int HoleLevel() {
  return GameManager::Instance ? GameManager::Instance->GetHoleLevel() : 0;
}

// The share of the current level's gauge that is filled. A level without safe
// obstacles has a maximum of 0; its gauge counts as full.
float GaugeShare(const GameManager& gm) {
  const int max = gm.GetCurrentSubLevelMax();
  return max > 0 ? static_cast<float>(gm.GetHoleSubLevel()) / static_cast<float>(max) : 1.0f;
}

// Whole gauges only: 7 of 10 gives 0, 10 of 10 gives 1 and 25 of 10 gives 2. A maximum of 0 counts
// as one full gauge, matching GaugeShare.
int FullGauges(const GameManager& gm) {
  const int max = gm.GetCurrentSubLevelMax();
  return max > 0 ? gm.GetHoleSubLevel() / max : 1;
}

// A direction of length 1, or none for a vector too short to have one.
eng::Vec3 Direction(const eng::Vec3& v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : eng::Vec3{0, 0, 0};
}
}  // namespace

void Hole::Visit(eng::FieldVisitor& v) {
  v.Field("hole2DCollider", hole2DCollider);
  v.Field("ground2DCollider", ground2DCollider);
  v.Field("generatedMeshCollider", generatedMeshCollider);
  v.Field("groundGenerate", groundGenerate);
  v.Field("triggerCollider", triggerCollider);
  v.Field("moveParent", moveParent);
  v.Field("obstacleLayer", obstacleLayer);
  v.Field("obstacleRoot", obstacleRoot);
  v.Field("resizeCurve", resizeCurve);
  v.Field("modelParent", modelParent);
  v.Field("veerTouch", veerTouch);
  v.Field("holeTrigger", holeTrigger);
  v.Field("hitColor", hitColor);
  v.Field("modelRenderer", modelRenderer);
  v.Field("scaleUIParent", scaleUIParent);
  v.Field("scaleUIFill", scaleUIFill);
  v.Field("scaleUICurve", scaleUICurve);
}

// Starts and ends at 1, so the indicator returns to its own size, with a peak of 1.3 at 0.3 of the
// way. Times are shares of the pulse: one lasting 0.5 seconds peaks at 0.15.
KeyframeCurve Hole::DefaultPulse() {
  return KeyframeCurve({{0, 1, 0, 0}, {0.3f, 1.3f, 0, 0}, {1, 1, 0, 0}});
}

void Hole::Start() {
  IgnoreCutOutForObstacleLayers();
  StartSequence(MagnetLoop());
  MakeHoleMesh();
  if (eng::Renderer* r = modelRenderer.Get()) {
    if (auto m = r->sharedMaterial()) defaultColor = m->GetColor(kMainColor);
    // The resting scale must be stored before any swell, because Swell divides by it and restores
    // it at the end. In the same way, defaultColor is what Flash goes back to.
    modelScale_ = r->transform().localScale();
  }
  if (auto* model = dynamic_cast<eng::MeshRenderer*>(modelRenderer.Get()))
    pit_.Create(gameObject(), *model);
  if (GameManager* gm = GameManager::Instance)
    stateSubscription_ = gm->OnChangeState.Subscribe([this] { OnStateChanged(); });
}

void Hole::LateUpdate() {
  pit_.Follow();
}

void Hole::OnDestroy() {
  stateSubscription_.Release();
}

// Sets the starting rule that obstacles pass through the cut-out mesh and rest on the real ground;
// StandOnCutOut later reverses it for one collider at a time.
void Hole::IgnoreCutOutForObstacleLayers() {
  eng::MeshCollider* cutOut = generatedMeshCollider.Get();
  if (!cutOut) return;
  auto& physics = scene().System<eng::PhysicsWorld>();
  const auto mask = static_cast<uint32_t>(obstacleLayer);
  for (eng::Collider* c : scene().FindObjectsOfType<eng::Collider>()) {
    const int layer = c->gameObject().layer();
    // obstacleLayer is a bit mask, so a collider on layer 8 matches when bit 8 is set.
    if (c != cutOut && ((mask >> layer) & 1u)) physics.IgnoreCollision(*c, *cutOut, true);
  }
}

GroundControl* Hole::GetGroundGenerator() const {
  return groundGenerate.Get();
}
VeerManualTranslate* Hole::GetVeerTouch() const {
  return veerTouch.Get();
}
HoleTrigger* Hole::GetHoleTrigger() const {
  return holeTrigger.Get();
}

// Moves the carrying object when there is one. Capture parents obstacles to that same object, so
// they travel along with the hole.
void Hole::Move(const eng::Vec3& translation, eng::Space relative) {
  eng::GameObject* target = moveParent.Get();
  eng::Transform& t = target ? target->transform() : transform();
  t.Translate(translation, relative == eng::Space::Self);
}

// Adds the hole's outline to the ground shape as a second path, which becomes the opening in the
// generated mesh. Without both shapes nothing is built.
void Hole::MakeHoleMesh() {
  eng::PolygonCollider2D* holeShape = hole2DCollider.Get();
  eng::PolygonCollider2D* groundShape = ground2DCollider.Get();
  if (!holeShape || !groundShape) return;
  std::vector<eng::Vec2> outline = holeShape->GetPath(0);
  // Path points do not include the transform's scale, so it is multiplied in: at scale 2, the
  // point (0.5, 0) becomes (1, 0). Only x is read, so the shape must be scaled evenly.
  const float scale = holeShape->transform().localScale().x;
  for (eng::Vec2& p : outline) p *= scale;
  groundShape->SetPathCount(2);
  groundShape->SetPath(1, std::move(outline));
  generatedMesh = std::make_shared<const eng::Mesh>(groundShape->CreateMesh());
  if (eng::MeshCollider* cutOut = generatedMeshCollider.Get()) cutOut->SetMesh(generatedMesh);
  // The two flat shapes serve only as sources for the mesh and take no further part once it
  // exists.
  holeShape->SetEnabled(false);
  groundShape->SetEnabled(false);
}

// ReScale divides by its duration, so times below kShortestResize go straight to the final size.
void Hole::HoleRescale(float time, float scale) {
  if (time >= kShortestResize) {
    StopSequence(reScaleSequence);
    reScaleSequence = StartSequence(ReScale(time, scale));
  } else {
    ApplySize(scale);
  }
}

// The hole widens in x and z while its height stays 1, and the model parent receives the missing
// height. At scale 3 they get (3, 1, 3) and (1, 3, 1), which multiply to 3 on all axes if the
// model parent hangs below this object.
void Hole::ApplySize(float scale) {
  transform().SetLocalScale({scale, 1, scale});
  if (eng::GameObject* model = modelParent.Get()) model->transform().SetLocalScale({1, scale, 1});
}

// Colours the indicator and returns the fill it should reach; ReScale does the filling. Each level
// owns a third: level 1 with a half-full gauge gives 1/3 + 1/6 = 0.5.
float Hole::ShowIndicatorLevel() {
  const GameManager* gm = GameManager::Instance;
  if (!gm) return 0;
  const int level = gm->GetHoleLevel();
  if (level < 0 || level > 2) return 0;
  if (eng::Image* fill = scaleUIFill.Get()) fill->color = kLevelColors[level];
  return kThird * static_cast<float>(level) + kThird * GaugeShare(*gm);
}

// Starts from the current scale and fill, so a resize that replaces a running one continues
// without a jump.
eng::Sequence Hole::ReScale(float duration, float scale) {
  float elapsed = 0;
  const float s0 = transform().localScale().x;
  const float f0 = scaleUIFill ? scaleUIFill->fillAmount() : 0.0f;
  float fEnd = 0;
  while (elapsed < duration) {
    elapsed += time().deltaTime;
    const float a = resizeCurve.Evaluate(elapsed / duration);
    ApplySize(s0 + (scale - s0) * a);
    // Asked again each frame because the gauge or level can change during the resize. The fill
    // moves evenly in time, while the size follows resizeCurve.
    fEnd = ShowIndicatorLevel();
    if (eng::Image* fill = scaleUIFill.Get())
      fill->SetFillAmount(f0 + (fEnd - f0) * (elapsed / duration));
    co_await eng::NextFrame{};
  }
  // The last frame usually overshoots, for instance 0.31 of 0.30 seconds, and the curve need not
  // end at exactly 1, so the final values are set outright.
  ApplySize(scale);
  if (eng::Image* fill = scaleUIFill.Get()) fill->SetFillAmount(fEnd);
}

void Hole::ScaleUILevelUp(float time) {
  StopSequence(scaleUISequence);
  scaleUISequence = StartSequence(PulseIndicator(time));
}

// p is progress from 0 to 1, not seconds: a 0.02 second frame in a 0.5 second pulse adds 0.04.
eng::Sequence Hole::PulseIndicator(float duration) {
  float p = 0;
  while (p < duration) {
    const float c = scaleUICurve.Evaluate(p);
    if (eng::GameObject* indicator = scaleUIParent.Get())
      indicator->transform().SetLocalScale({c, c, 1});
    p += time().deltaTime / duration;
    co_await eng::NextFrame{};
  }
}

void Hole::LevelUpSwell(const LevelUpPull& pull) {
  StopSequence(swellSequence_);
  swellSequence_ = StartSequence(Swell(pull));
}

// Takes the pull by value because the sequence outlives the LevelUpSwell call; a reference could
// dangle after the first suspension.
eng::Sequence Hole::Swell(LevelUpPull pull) {
  const eng::Renderer* start = modelRenderer.Get();
  if (!start) co_return;
  // The present swell as a factor of the resting scale. If an earlier swell was stopped at 1.2
  // times, this one starts from 1.2.
  const float from = start->transform().localScale().x / modelScale_.x;
  for (float elapsed = 0; elapsed < pull.duration(); elapsed += time().deltaTime) {
    // Fetched again each frame, since the renderer can disappear while the sequence is suspended.
    eng::Renderer* model = modelRenderer.Get();
    if (!model) co_return;
    const float f = pull.Swell(elapsed, from);
    model->transform().SetLocalScale({modelScale_.x * f, modelScale_.y, modelScale_.z * f});
    co_await eng::NextFrame{};
  }
  if (eng::Renderer* model = modelRenderer.Get()) model->transform().SetLocalScale(modelScale_);
}

void Hole::OnStateChanged() {
  const GameState state = GameManager::Instance->State();
  if (state != GameState::END && state != GameState::DEATH) return;
  if (eng::GameObject* indicator = scaleUIParent.Get()) indicator->SetActive(false);
}

// Cancels the obstacle's own motion, then kicks it toward the trigger's centre. The impulse equals
// the offset, so 2 units away with a mass of 0.5 gives a speed of 4. One already marked as
// swallowed never joins the pulled list.
void Hole::AddMagnet(Obstacle* obs) {
  if (!obs) return;
  obs->SetMagnet();
  if (obs->GetHoleTrigger()) return;
  magnetObject.emplace_back(obs);
  eng::Rigidbody* rb = obs->GetRigidbody();
  const eng::Collider* trigger = triggerCollider.Get();
  if (!rb || !trigger) return;
  rb->SetVelocity({0, 0, 0});
  rb->AddForce(trigger->bounds().center - obs->transform().position(), eng::ForceMode::Impulse);
}

eng::Sequence Hole::MagnetLoop() {
  for (;;) {
    // The same interval is the wait and the step, so force and mass loss keep pace with elapsed
    // time.
    MagnetEffect(kMagnetInterval);
    co_await eng::WaitSeconds{kMagnetInterval};
  }
}

void Hole::MagnetEffect(float time) {
  for (size_t i = 0; i < magnetObject.size();) {
    Obstacle* obs = magnetObject[i].Get();
    if (!obs) {
      // Erasing shifts the next entry into place i, so the index stays put here; advancing it
      // would skip that entry.
      magnetObject.erase(magnetObject.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!obs->GetHoleTrigger()) Pull(*obs, time);
    ++i;
  }
}

void Hole::Pull(Obstacle& obs, float time) {
  const GameManager* gm = GameManager::Instance;
  eng::Rigidbody* rb = obs.GetRigidbody();
  const eng::Collider* col = obs.GetCollider();
  const eng::Collider* trigger = triggerCollider.Get();
  if (!gm || !rb || !col || !trigger) return;
  // The strength grows by 0.3 per level and drops by 1 per full gauge: level 2 gives 1.6 with the
  // gauge unfilled and 0.6 once it is full, and level 0 with a full gauge gives 0.
  const float k = 1 + kMagnetPerLevel * static_cast<float>(gm->GetHoleLevel()) -
                  static_cast<float>(FullGauges(*gm));
  const auto area = trigger->bounds();
  const eng::Vec3 c = area.center;
  const float top = c.y + area.extents.y;
  const float h = col->bounds().size().y;
  const float m = rb->mass();
  // The aim point sinks as mass drains. With the centre at -1, the top at 0 and an obstacle 2
  // high, mass 1 aims at height 1 and mass 0.5 at 0, so an obstacle is drawn deeper the longer it
  // is held.
  const eng::Vec3 target{c.x, c.y + (top + h) * m, c.z};
  rb->AddForce((target - obs.transform().position()) * magnetForce * k * time,
               eng::ForceMode::Force);
  // The budget ends at the swallowing threshold: a body drained toward nothing
  // would turn the same pull into an unbounded acceleration and leave the course.
  if (m > HoleTrigger::kSpentMass) rb->SetMass(std::max(m - time, HoleTrigger::kSpentMass));
  // Scenery must not be flung out of the hole.
  if (obs.ObstacleType() == ObstacleScoreType::NONE) {
    eng::Vec3 v = rb->velocity();
    if (v.y > 0) rb->SetVelocity({v.x, -v.y, v.z});
  }
}

// TRANSLATE obstacles are handled first because they react at any hole level. Others are captured
// only when the hole's level is at least theirs; a bigger one stays on the real ground.
void Hole::OnTriggerEnter(eng::Collider& other) {
  Obstacle* obs = other.gameObject().GetComponent<Obstacle>();
  if (!obs) return;
  const int level = HoleLevel();
  if (obs->TriggerType() == ObstacleTriggerType::TRANSLATE) {
    TouchTranslating(*obs, level);
  } else if (level >= obs->Level()) {
    Capture(other, *obs);
  }
}

// Undoes a capture only during PLAY, so an obstacle that leaves the trigger in another state keeps
// its captured setup. Scenery of type NONE is never given back.
void Hole::OnTriggerExit(eng::Collider& other) {
  Obstacle* obs = other.gameObject().GetComponent<Obstacle>();
  const GameManager* gm = GameManager::Instance;
  if (!obs || !gm || gm->State() != GameState::PLAY) return;
  if (HoleLevel() < obs->Level() || obs->ObstacleType() == ObstacleScoreType::NONE) return;
  Release(other, *obs);
}

// Keeps the two grounds opposite for this collider: with cutOut true it ignores the real ground
// and meets the mesh with the opening, with false the reverse. Ignoring both would drop it through
// the floor anywhere.
void Hole::StandOnCutOut(eng::Collider& c, bool cutOut) {
  auto& physics = scene().System<eng::PhysicsWorld>();
  if (GroundControl* ground = groundGenerate.Get())
    for (const auto& g : ground->GetColliders())
      if (eng::Collider* real = g.Get()) physics.IgnoreCollision(c, *real, cutOut);
  if (eng::MeshCollider* mesh = generatedMeshCollider.Get())
    physics.IgnoreCollision(c, *mesh, !cutOut);
}

void Hole::Capture(eng::Collider& c, Obstacle& obs) {
  StandOnCutOut(c, true);
  AddMagnet(&obs);
  eng::GameObject* rider = moveParent.Get();
  obs.transform().SetParent(rider ? &rider->transform() : nullptr, true);
}

// Reverses Capture step by step. Both velocities are cleared so that the magnet's pull does not
// carry the obstacle on after it is let go.
void Hole::Release(eng::Collider& c, Obstacle& obs) {
  StandOnCutOut(c, false);
  obs.ReleaseMagnet();
  if (eng::Rigidbody* rb = obs.GetRigidbody()) {
    rb->SetVelocity({0, 0, 0});
    rb->SetAngularVelocity({0, 0, 0});
  }
  eng::GameObject* root = obstacleRoot.Get();
  obs.transform().SetParent(root ? &root->transform() : nullptr, true);
  // Every entry goes: an obstacle captured twice must not go on being pulled.
  std::erase_if(magnetObject, [&obs](const eng::Ref<Obstacle>& r) { return r.Get() == &obs; });
}

// The mark set by SetHoleTrigger makes a second touch do nothing, so an obstacle scores and tips
// once. Only an equal level scores: a level 2 hole touching a level 1 obstacle still tips it,
// without score or effect.
void Hole::TouchTranslating(Obstacle& obs, int holeLevel) {
  if (obs.GetHoleTrigger()) return;
  HoleTrigger* consumer = holeTrigger.Get();
  if (consumer && obs.Level() == holeLevel) {
    consumer->AddScore(obs.ObstacleType());
    if (!obs.GetDestroyEffect().empty()) consumer->CreateEffect(obs.GetDestroyEffect());
  }
  obs.SetHoleTrigger();
  StartSequence(TipOver(eng::Ref<Obstacle>(&obs), kTipDuration, kTipAngle));
}

eng::Sequence Hole::TipOver(eng::Ref<Obstacle> ref, float duration, float angle) {
  Obstacle* obs = ref.Get();
  if (!obs) co_return;
  float elapsed = 0;
  if (eng::GameObject* fx = obs->gameObject().Find(kExplosionPath)) fx->SetActive(true);
  for (eng::ParticleSystem* ps :
       obs->gameObject().GetComponentsInChildren<eng::ParticleSystem>(true))
    ps->main.loop = false;
  const eng::Collider* col = obs->GetCollider();
  const float depth = col ? col->bounds().size().z : 0.0f;
  const GameManager* gm = GameManager::Instance;
  const float holeSize = gm ? gm->CalcHoleSize(gm->GetHoleLevel(), gm->GetHoleSubLevel()) : 0.0f;
  // An obstacle 4 deep needs a hole larger than 1.2 to tip; otherwise the turning is skipped and
  // the model is hidden at once.
  if (holeSize > kTipMinimumShare * depth) {
    const eng::Vec3 start = eng::EulerFromQuat(obs->transform().rotation());
    const eng::Vec3 dir = Direction(obs->transform().position() - transform().position());
    while (elapsed < duration) {
      eng::Transform& t = obs->transform();
      const float d = glm::dot(dir, t.forward());
      // Adding pi flips the cosine's sign, so obstacles on either side of the hole roll opposite
      // ways. With d at 0, the roll ends near +30 degrees on one side and -30 on the other.
      const float a = t.position().x > transform().position().x ? d + std::numbers::pi_v<float> : d;
      const float p = elapsed / duration;
      t.SetEulerAngles({-(d * angle * p), start.y, eng::Cos(a) * angle * p});
      elapsed += time().deltaTime;
      co_await eng::NextFrame{};
      // The obstacle may be destroyed during any wait, so the reference is read again before each
      // further use.
      if (!(obs = ref.Get())) co_return;
    }
  }
  // Only the model vanishes now. The object stays active for kTipHideDelay seconds, so the
  // explosion, whose looping was switched off above, has time to play out.
  if (eng::GameObject* model = obs->gameObject().Find(kModelChild)) model->SetActive(false);
  co_await eng::WaitSeconds{kTipHideDelay};
  if ((obs = ref.Get())) obs->gameObject().SetActive(false);
}

// Two flashes of 0.2 seconds, half in hitColor and half in defaultColor, last 0.4 seconds. A hit
// during a flash starts the count again, and the new run still ends on defaultColor.
void Hole::HitEffect() {
  StopSequence(hitEffectSequence);
  hitEffectSequence = StartSequence(Flash(kFlashCount, kFlashInterval));
}

void Hole::SetModelColor(const eng::Color& color) {
  if (eng::Renderer* r = modelRenderer.Get())
    if (auto m = r->material()) m->SetColor(kMainColor, color);
}

eng::Sequence Hole::Flash(int count, float interval) {
  const float wait = interval * 0.5f;
  while (count > 0) {
    SetModelColor(hitColor);
    co_await eng::WaitSeconds{wait};
    SetModelColor(defaultColor);
    co_await eng::WaitSeconds{wait};
    --count;
  }
}

ENG_REGISTER_COMPONENT(Hole)
