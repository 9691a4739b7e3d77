#include "hole/Hole.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "game/GameManager.h"
#include "hole/GroundControl.h"
#include "hole/VeerManualTranslate.h"

namespace {
constexpr float kThird = 1.0f / 3.0f;
constexpr eng::Color kLevelColors[] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
constexpr int kFlashCount = 2;
constexpr float kFlashInterval = 0.2f;

// The share of the current level's gauge that is filled. A level without safe
// obstacles has a maximum of 0; its gauge counts as full.
float GaugeShare(const GameManager& gm) {
  const int max = gm.GetCurrentSubLevelMax();
  return max > 0 ? static_cast<float>(gm.GetHoleSubLevel()) / static_cast<float>(max) : 1.0f;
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
  v.Field("hitColor", hitColor);
  v.Field("modelRenderer", modelRenderer);
  v.Field("scaleUIParent", scaleUIParent);
  v.Field("scaleUIFill", scaleUIFill);
  v.Field("scaleUICurve", scaleUICurve);
}

KeyframeCurve Hole::DefaultPulse() {
  return KeyframeCurve({{0, 1, 0, 0}, {0.3f, 1.3f, 0, 0}, {1, 1, 0, 0}});
}

void Hole::Start() {
  IgnoreCutOutForObstacleLayers();
  MakeHoleMesh();
  if (eng::Renderer* r = modelRenderer.Get())
    if (auto m = r->sharedMaterial()) defaultColor = m->GetColor(kMainColor);
  if (GameManager* gm = GameManager::Instance)
    stateSubscription_ = gm->OnChangeState.Subscribe([this] { OnStateChanged(); });
}

void Hole::OnDestroy() {
  stateSubscription_.Release();
}

void Hole::IgnoreCutOutForObstacleLayers() {
  eng::MeshCollider* cutOut = generatedMeshCollider.Get();
  if (!cutOut) return;
  auto& physics = scene().System<eng::PhysicsWorld>();
  const auto mask = static_cast<uint32_t>(obstacleLayer);
  for (eng::Collider* c : scene().FindObjectsOfType<eng::Collider>()) {
    const int layer = c->gameObject().layer();
    if (c != cutOut && ((mask >> layer) & 1u)) physics.IgnoreCollision(*c, *cutOut, true);
  }
}

GroundControl* Hole::GetGroundGenerator() const {
  return groundGenerate.Get();
}
VeerManualTranslate* Hole::GetVeerTouch() const {
  return veerTouch.Get();
}
void Hole::Move(const eng::Vec3& translation, eng::Space relative) {
  eng::GameObject* target = moveParent.Get();
  eng::Transform& t = target ? target->transform() : transform();
  t.Translate(translation, relative == eng::Space::Self);
}

void Hole::MakeHoleMesh() {
  eng::PolygonCollider2D* holeShape = hole2DCollider.Get();
  eng::PolygonCollider2D* groundShape = ground2DCollider.Get();
  if (!holeShape || !groundShape) return;
  std::vector<eng::Vec2> outline = holeShape->GetPath(0);
  const float scale = holeShape->transform().localScale().x;
  for (eng::Vec2& p : outline) p *= scale;
  groundShape->SetPathCount(2);
  groundShape->SetPath(1, std::move(outline));
  generatedMesh = std::make_shared<const eng::Mesh>(groundShape->CreateMesh());
  if (eng::MeshCollider* cutOut = generatedMeshCollider.Get()) cutOut->SetMesh(generatedMesh);
  holeShape->SetEnabled(false);
  groundShape->SetEnabled(false);
}

void Hole::HoleRescale(float time, float scale) {
  if (time >= kShortestResize) {
    StopSequence(reScaleSequence);
    reScaleSequence = StartSequence(ReScale(time, scale));
  } else {
    ApplySize(scale);
  }
}

void Hole::ApplySize(float scale) {
  transform().SetLocalScale({scale, 1, scale});
  if (eng::GameObject* model = modelParent.Get()) model->transform().SetLocalScale({1, scale, 1});
}

float Hole::ShowIndicatorLevel() {
  const GameManager* gm = GameManager::Instance;
  if (!gm) return 0;
  const int level = gm->GetHoleLevel();
  if (level < 0 || level > 2) return 0;
  if (eng::Image* fill = scaleUIFill.Get()) fill->color = kLevelColors[level];
  return kThird * static_cast<float>(level) + kThird * GaugeShare(*gm);
}

eng::Sequence Hole::ReScale(float duration, float scale) {
  float elapsed = 0;
  const float s0 = transform().localScale().x;
  const float f0 = scaleUIFill ? scaleUIFill->fillAmount() : 0.0f;
  float fEnd = 0;
  while (elapsed < duration) {
    elapsed += time().deltaTime;
    const float a = resizeCurve.Evaluate(elapsed / duration);
    ApplySize(s0 + (scale - s0) * a);
    fEnd = ShowIndicatorLevel();
    if (eng::Image* fill = scaleUIFill.Get())
      fill->SetFillAmount(f0 + (fEnd - f0) * (elapsed / duration));
    co_await eng::NextFrame{};
  }
  ApplySize(scale);
  if (eng::Image* fill = scaleUIFill.Get()) fill->SetFillAmount(fEnd);
}

void Hole::ScaleUILevelUp(float time) {
  StopSequence(scaleUISequence);
  scaleUISequence = StartSequence(PulseIndicator(time));
}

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

void Hole::OnStateChanged() {
  const GameState state = GameManager::Instance->State();
  if (state != GameState::END && state != GameState::DEATH) return;
  if (eng::GameObject* indicator = scaleUIParent.Get()) indicator->SetActive(false);
}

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

HOLE_REGISTER_COMPONENT(Hole)
