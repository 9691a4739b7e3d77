/*
 * Assembles the stage the hole tests run on and puts it into play. SetUp points the engine's
 * global paths at temporary folders, creates the managers, builds ground, hole and indicator under
 * an inactive stage, activates it and runs one frame before setting size and state. The builders
 * pass their results on through the rig's pointers, so their order matters: the hole refers to the
 * ground, and the indicator hangs under the hole. The remaining helpers set growth, add obstacles
 * and ask the physics world which ground an obstacle ignores.
 */
#include "HoleRig.h"

#include <cmath>
#include <numbers>

#include "engine/core/Resources.h"
#include "engine/input/Haptics.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "hole/GroundControl.h"
#include "hole/Hole.h"
#include "hole/HoleSubMagnet.h"
#include "hole/HoleTrigger.h"
#include "hole/VeerManualTranslate.h"
#include "obstacles/ObjectPool.h"
#include "obstacles/Obstacle.h"

namespace hole_test {

namespace {
// Points run counter-clockwise from (radius, 0). The first is not repeated at the end, so the path
// has to be closed by whoever uses it.
std::vector<eng::Vec2> Circle(float radius, int points) {
  std::vector<eng::Vec2> out;
  for (int i = 0; i < points; ++i) {
    const float a =
        2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(points);
    out.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  return out;
}

eng::GameObject* Child(eng::Scene& scene, const char* name, eng::GameObject* parent,
                       const eng::Vec3& position = {0, 0, 0}) {
  eng::GameObject* obj = scene.CreateObject(name, &parent->transform());
  obj->transform().SetLocalPosition(position);
  return obj;
}

eng::BoxCollider* Box(eng::GameObject* obj, const eng::Vec3& size, const eng::Vec3& center,
                      bool trigger) {
  auto* box = obj->AddComponent<eng::BoxCollider>();
  box->SetSize(size);
  box->SetCenter(center);
  box->SetIsTrigger(trigger);
  return box;
}
}  // namespace

void HoleRig::SetUp() {
  // The paths are global to the process and must be in place before the managers are created, so
  // that these work on the temporary folders and not on real assets or saves.
  eng::Resources::SetRoot(assets.path());
  eng::AppPaths::SetDataDir(data.path());
  eng::Prefs::OpenDefault(data.path());
  eng::Haptics::Get().ClearRecord();
  save = scene.CreateObject("Save")->AddComponent<SaveManager>();
  pool = scene.CreateObject("Pool")->AddComponent<ObjectPool>();
  gm = scene.CreateObject("Game")->AddComponent<GameManager>();
  gm->holeSpeed = 0;
  gm->holeStartSize = 2;

  stage = scene.CreateObject("Stage");
  // Kept inactive while it is built, because components are added first and get their references
  // afterwards. Activating it earlier would start them half wired.
  stage->SetActive(false);
  BuildGround();
  BuildHole();
  BuildIndicator();
  stage->SetActive(true);
  Populate();

  // The asset root holds no stage, so the manager's own preparation finds nothing
  // and the rig stands in for it.
  Frames(1, firstFrame);
  gm->holeObject.Reset(hole);
  SetGrowth(0, 0);
  veer->SetHole(hole);
  // A duration of 0 applies the size at once. The outline has radius 0.5, so size 2 opens a hole
  // of radius 1.
  hole->HoleRescale(0, 2);
  gm->SetState(GameState::READY);
  gm->SetState(GameState::PLAY);
}

// The preferences are closed while their folder still exists, as the TempDir members go only after
// this. The asset root outlives the fixture, so it is put back for the tests that follow.
void HoleRig::TearDown() {
  eng::Prefs::CloseDefault();
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
}

void HoleRig::BuildGround() {
  eng::GameObject* control = Child(scene, "Ground Control", stage);
  eng::GameObject* plane = Child(scene, "Ground", control);
  plane->transform().SetLocalScale({1, 1, 100});
  plane->AddComponent<eng::MeshRenderer>()->SetMeshName("Plane");
  // Height 1 centred at -0.5 puts the top at y 0. The plane's z scale of 100 stretches the box's
  // 10 to a length of 1000.
  realGround = Box(plane, {10, 1, 10}, {0, -0.5f, 0}, false);
  eng::GameObject* end = Child(scene, "End", Child(scene, "Check Point", stage), {0, 0, 600});
  // GroundControl is handed the plane but not this floor, yet lists it second in GetColliders, so
  // it has to find it by itself. Take care when changing these names or their nesting.
  endFloor =
      Box(Child(scene, "Floor", Child(scene, "Model", end)), {10, 1, 10}, {0, -0.5f, 0}, false);
  ground = control->AddComponent<GroundControl>();
  ground->groundObject.Reset(plane);
}

void HoleRig::BuildHole() {
  moveParent = Child(scene, "Hole Parent", stage);
  obstacleRoot = Child(scene, "Obstacles", stage);
  eng::GameObject* holeObj = Child(scene, "Hole", moveParent);
  hole = holeObj->AddComponent<Hole>();
  // Deep enough that what falls in stays inside until it is swallowed.
  hole->triggerCollider.Reset(Box(holeObj, {1, 3.5f, 1}, {0, -1.5f, 0}, true));

  holeShape = Child(scene, "Hole Shape", holeObj)->AddComponent<eng::PolygonCollider2D>();
  holeShape->SetPath(0, Circle(0.5f, 24));
  groundShape = Child(scene, "Ground Shape", holeObj)->AddComponent<eng::PolygonCollider2D>();
  // In the hole's own units, so the square grows with the hole: at size 2 it reaches 16 to each
  // side, well past the course's edges at 5.
  groundShape->SetPath(0, {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}});
  cutOut = Child(scene, "Cut Out", holeObj)->AddComponent<eng::MeshCollider>();

  eng::GameObject* modelParent = Child(scene, "Model Parent", holeObj);
  model = Child(scene, "Model", modelParent)->AddComponent<eng::MeshRenderer>();
  model->SetMeshName("Cylinder");
  auto material = std::make_shared<eng::Material>("Toon/Hole");
  material->SetColor(Hole::kMainColor, {0.1f, 0.2f, 0.3f, 1});
  model->SetSharedMaterial(material);

  // Reaches up to just over the ground around the hole's centre, so what the magnet
  // holds there is inside it.
  eng::GameObject* consumerObj = Child(scene, "Consumer", holeObj, {0, -1, 0});
  // Spans y -2.3 to 0.3. Resizing leaves the hole's y scale at 1, so these heights hold at every
  // size.
  Box(consumerObj, {0.5f, 2.6f, 0.5f}, {0, 0, 0}, true);
  consumer = consumerObj->AddComponent<HoleTrigger>();
  effects = Child(scene, "Effects", holeObj);
  consumer->effectParent.Reset(effects);

  eng::GameObject* subObj = Child(scene, "Sub Magnet", holeObj);
  // Covers z -4 to 0 in the hole's units, the space behind it; at size 2 that is 8 long and 6
  // wide.
  endMagnet = Box(subObj, {3, 1, 4}, {0, 0.5f, -2}, true);
  subMagnet = subObj->AddComponent<HoleSubMagnet>();
  subMagnet->hole.Reset(hole);
  subMagnet->endCollider.Reset(endMagnet);

  veer = Child(scene, "Steering", stage)->AddComponent<VeerManualTranslate>();
  veer->Target.Reset(moveParent);

  hole->hole2DCollider.Reset(holeShape);
  hole->ground2DCollider.Reset(groundShape);
  hole->generatedMeshCollider.Reset(cutOut);
  hole->groundGenerate.Reset(ground);
  hole->moveParent.Reset(moveParent);
  // A mask with one bit per layer, 256 here, whereas SetLayer takes the layer's index, 8.
  hole->obstacleLayer = 1 << kObstacleLayer;
  hole->obstacleRoot.Reset(obstacleRoot);
  hole->modelParent.Reset(modelParent);
  hole->veerTouch.Reset(veer);
  hole->holeTrigger.Reset(consumer);
  hole->hitColor = {1, 0, 0, 1};
  hole->modelRenderer.Reset(model);
}

void HoleRig::BuildIndicator() {
  indicator = Child(scene, "Indicator", &hole->gameObject(), {0, 0.1f, 0});
  fill = Child(scene, "Fill", indicator)->AddComponent<eng::Image>();
  fill->SetFillAmount(0);
  hole->scaleUIParent.Reset(indicator);
  hole->scaleUIFill.Reset(fill);
}

// Writes the fields and nothing more: size and indicator stay as they are until a test calls
// HoleRescale.
void HoleRig::SetGrowth(int level, int subLevel, int max0, int max1, int max2) {
  gm->holeLevel = level;
  gm->holeSubLevel = subLevel;
  gm->holeSubLevelMaxValue = {max0, max1, max2};
}

// Collider, body and children are in place before the Obstacle component is added, and its
// settings before it is activated. The box is 1 high, so the default position at y 0.5 rests it
// exactly on the ground.
Obstacle* HoleRig::AddObstacle(const ObstacleSpec& spec) {
  eng::GameObject* obj = Child(scene, "Obstacle", obstacleRoot, spec.position);
  obj->SetLayer(kObstacleLayer);
  Box(obj, {1, 1, 1}, {0, 0, 0}, false);
  obj->AddComponent<eng::Rigidbody>()->SetMass(spec.mass);
  Child(scene, "Model", obj);
  Child(scene, "Explosion", Child(scene, "Effect", obj))->SetActive(false);
  auto* obs = obj->AddComponent<Obstacle>();
  obs->unitLevel = spec.level;
  obs->obstacleType = static_cast<ObstacleScoreType>(spec.score);
  obs->triggerType = static_cast<ObstacleTriggerType>(spec.trigger);
  obs->destroyEffect = spec.effect;
  if (spec.activate) obs->SetActive();
  return obs;
}

eng::BoxCollider& HoleRig::ColliderOf(Obstacle& obs) {
  return *obs.gameObject().GetComponent<eng::BoxCollider>();
}

// Reports a failure in the calling test if the two floors disagree, then still returns, with false
// for an obstacle that ignores just one of them.
bool HoleRig::IgnoresRealGround(Obstacle& obs) {
  auto& physics = scene.System<eng::PhysicsWorld>();
  const bool a = physics.GetIgnoreCollision(ColliderOf(obs), *realGround);
  const bool b = physics.GetIgnoreCollision(ColliderOf(obs), *endFloor);
  EXPECT_EQ(a, b) << "the course and the end floor must switch together";
  return a && b;
}

bool HoleRig::IgnoresCutOut(Obstacle& obs) {
  return scene.System<eng::PhysicsWorld>().GetIgnoreCollision(ColliderOf(obs), *cutOut);
}

// The path is relative to the asset root and comes without its extension. A duration of 0.5 is
// written as 0.500000, which JSON reads as the same number.
void HoleRig::WriteEffect(const std::string& path, float duration) {
  testing_support::WriteFile(
      assets / (path + ".json"),
      R"({"name": "Effect", "components": [{"type": "ParticleSystem", "main": {"duration": )" +
          std::to_string(duration) + R"(, "loop": false}}]})");
}

}  // namespace hole_test
