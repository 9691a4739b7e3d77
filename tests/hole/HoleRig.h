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
class HoleSubMagnet;
class HoleTrigger;
class Obstacle;
class ObjectPool;
class SaveManager;
class VeerManualTranslate;

namespace hole_test {

constexpr int kObstacleLayer = 8;

struct ObstacleSpec {
  eng::Vec3 position{0, 0.5f, 6};
  int level = 0;
  int score = 1;    // ObstacleScoreType
  int trigger = 0;  // ObstacleTriggerType
  std::string effect;
  float mass = 1;
  // Activated obstacles are handed to the physics engine; dormant ones stay put.
  bool activate = true;

  ObstacleSpec& At(const eng::Vec3& p) { return position = p, *this; }
  ObstacleSpec& Level(int v) { return level = v, *this; }
  ObstacleSpec& Score(int v) { return score = v, *this; }
  ObstacleSpec& Trigger(int v) { return trigger = v, *this; }
  ObstacleSpec& Effect(std::string path) { return effect = std::move(path), *this; }
  ObstacleSpec& Mass(float v) { return mass = v, *this; }
  ObstacleSpec& Dormant() { return activate = false, *this; }
};

// A small stage built in code: a game manager with a stage-less scene, a ground 10
// wide and 1000 long with an end floor, and the hole with its cut-out ground,
// consuming trigger, sub magnet, size indicator and steering. The hole starts at
// the origin with size 2 (a cut-out of radius 1); the run is in play.
class HoleRig : public testing_support::SceneTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs before the hole's first frame: what is placed here is there when the hole
  // sets itself up.
  virtual void Populate() {}

  // Long enough for a physics step when a test needs one before any set-up.
  float firstFrame = kFrame;

  // Sets level, gauge and gauge maxima on the game manager directly.
  void SetGrowth(int level, int subLevel, int max0 = 17, int max1 = 10, int max2 = 26);
  Obstacle* AddObstacle(const ObstacleSpec& spec);
  eng::BoxCollider& ColliderOf(Obstacle& obs);
  bool IgnoresRealGround(Obstacle& obs);
  bool IgnoresCutOut(Obstacle& obs);
  // An effect template under the temporary asset root, a particle burst of `duration`.
  void WriteEffect(const std::string& path, float duration);

  testing_support::TempDir assets;
  testing_support::TempDir data;
  GameManager* gm = nullptr;
  SaveManager* save = nullptr;
  ObjectPool* pool = nullptr;
  eng::GameObject* stage = nullptr;
  eng::GameObject* moveParent = nullptr;
  eng::GameObject* obstacleRoot = nullptr;
  Hole* hole = nullptr;
  HoleTrigger* consumer = nullptr;
  HoleSubMagnet* subMagnet = nullptr;
  eng::BoxCollider* endMagnet = nullptr;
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
  eng::GameObject* effects = nullptr;

 private:
  void BuildGround();
  void BuildHole();
  void BuildIndicator();
};

}  // namespace hole_test
