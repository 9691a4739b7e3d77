/*
 * Builds the small course that the obstacle tests share: a game manager, a ground slab and a hole,
 * linked to one another by hand, with helpers that add obstacles and move the hole. SetUp has to
 * run before the helpers, because PlaceHole dereferences the hole that SetUp creates.
 */
#include "ObstacleFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "hole/GroundControl.h"
#include "hole/Hole.h"
#include "obstacles/Obstacle.h"

void ObstacleSceneTest::SetUp() {
  scene.MakeCurrent();
  eng::GameObject* manager = scene.CreateObject("Game Manager");
  gm = manager->AddComponent<GameManager>();
  // The tests drive state and level themselves; no stage file is prepared.
  gm->SetEnabled(false);

  eng::GameObject* groundRoot = scene.CreateObject("Ground Root");
  eng::GameObject* plane = scene.CreateObject("Ground", &groundRoot->transform());
  plane->transform().SetLocalScale({kGroundWidth, 1, 200});
  // With the slab 1 thick, a centre at y -0.5 puts its top at y 0.
  plane->transform().SetPosition({0, -0.5f, 90});
  plane->SetLayer(kGroundLayer);
  plane->AddComponent<eng::MeshRenderer>()->SetMeshName("Cube");
  plane->AddComponent<eng::BoxCollider>();
  auto* ground = groundRoot->AddComponent<GroundControl>();
  ground->groundObject.Reset(plane);

  eng::GameObject* holeObj = scene.CreateObject("Hole");
  hole = holeObj->AddComponent<Hole>();
  hole->SetEnabled(false);
  hole->moveParent.Reset(holeObj);
  hole->groundGenerate.Reset(ground);
  hole->transform().SetLocalScale({2, 1, 2});
  gm->holeObject.Reset(hole);
  // Parks the hole far behind the obstacles, which the tests place at z 0 or beyond, so a test
  // must bring it near to start a reaction.
  PlaceHole({0, 0, -50});
}

Obstacle* ObstacleSceneTest::MakeObstacle(const std::string& name, float x, float z,
                                          eng::Transform* parent) {
  eng::GameObject* obj = scene.CreateObject(name, parent);
  // Half the height puts the box's bottom at y 0: a height of 2 gives a centre at y 1.
  obj->transform().SetPosition({x, kObstacleHeight * 0.5f, z});
  obj->AddComponent<eng::BoxCollider>()->SetSize({1, kObstacleHeight, 1});
  obj->AddComponent<eng::Rigidbody>();
  auto* obs = obj->AddComponent<Obstacle>();
  // The mask has one bit per layer, so layer 8 becomes 256.
  obs->groundLayer = 1 << kGroundLayer;
  return obs;
}

void ObstacleSceneTest::PlaceHole(const eng::Vec3& position) {
  hole->transform().SetPosition(position);
}

eng::Vec3 ObstacleSceneTest::Position(const Obstacle& obs) {
  return obs.transform().position();
}
