#pragma once

#include <string>

#include "engine/core/Math.h"
#include "support/SceneFixture.h"

namespace eng {
class BoxCollider;
class GameObject;
class Image;
class MeshCollider;
class MeshRenderer;
class PolygonCollider2D;
}  // namespace eng

class GameManager;
class GroundControl;
class Hole;
class SaveManager;
class VeerManualTranslate;

namespace hole_test {

constexpr int kObstacleLayer = 8;

// A small stage built in code: a game manager with a stage-less scene, a ground 10
// wide and 1000 long with an end floor, and the hole with its cut-out ground,
// size indicator and steering. The hole starts at
// the origin with size 2 (a cut-out of radius 1); the run is in play.
class HoleRig : public testing_support::SceneTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs before the hole's first frame: what is placed here is there when the hole
  // sets itself up.
  virtual void Populate() {}

  // Sets level, gauge and gauge maxima on the game manager directly.
  void SetGrowth(int level, int subLevel, int max0 = 17, int max1 = 10, int max2 = 26);

  testing_support::TempDir assets;
  testing_support::TempDir data;
  GameManager* gm = nullptr;
  SaveManager* save = nullptr;
  eng::GameObject* stage = nullptr;
  eng::GameObject* moveParent = nullptr;
  eng::GameObject* obstacleRoot = nullptr;
  Hole* hole = nullptr;
  VeerManualTranslate* veer = nullptr;
  GroundControl* ground = nullptr;
  eng::BoxCollider* realGround = nullptr;
  eng::BoxCollider* endFloor = nullptr;
  eng::MeshCollider* cutOut = nullptr;
  eng::PolygonCollider2D* holeShape = nullptr;
  eng::PolygonCollider2D* groundShape = nullptr;
  eng::MeshRenderer* model = nullptr;
  eng::GameObject* indicator = nullptr;
  eng::Image* fill = nullptr;

 private:
  void BuildGround();
  void BuildHole();
  void BuildIndicator();
};

}  // namespace hole_test
