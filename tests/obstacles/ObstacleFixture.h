#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/GameManager.h"
#include "support/SceneFixture.h"

class Hole;
class Obstacle;

// A course without a stage file: a game manager whose own frame logic is off (the
// tests set its state and level), a hole that the tests move by hand, a ground
// plane kGroundWidth wide with a solid floor on kGroundLayer, and obstacles on it.
class ObstacleSceneTest : public testing_support::SceneTest {
 protected:
  static constexpr int kGroundLayer = 8;
  static constexpr float kGroundWidth = 20;
  // Taller than wide, as the ground probe needs: its sphere must start clear of the floor.
  static constexpr float kObstacleHeight = 2;

  void SetUp() override;

  // A 1 x kObstacleHeight x 1 box with a body and an Obstacle, standing on the floor at x, z.
  Obstacle* MakeObstacle(const std::string& name, float x, float z,
                         eng::Transform* parent = nullptr);
  void Play() { gm->SetState(GameState::PLAY); }
  void PlaceHole(const eng::Vec3& position);
  static eng::Vec3 Position(const Obstacle& obs);

  GameManager* gm = nullptr;
  Hole* hole = nullptr;
};
