/*
 * Builds small stages as JSON text and starts the game on them from temporary folders. Use it in
 * this order: SetUp points the engine at the folders, WriteStage fills in the stages, and Launch
 * creates the managers and runs the first frame, which loads one. TearDown then closes the store
 * and points resources back at the source assets.
 */
#include "game/StageFixture.h"

namespace testing_support {

std::string StageJson(const StageSpec& spec) {
  std::string points, pointObjects, effects, effectObjects, obstacles;
  // Thirteen end points, one for each end score from 0 to 12. The separator goes in front of every
  // entry but the first, so the lists have no trailing comma. Point i lies at z 4 + 2 * i inside
  // End, which itself stands at z 20.
  for (int i = 0; i < 13; ++i) {
    points += std::string(i ? ", " : "") + "\"Check Point/End/Points/P" + std::to_string(i) + "\"";
    effects +=
        std::string(i ? ", " : "") + "\"Check Point/End/Particles/E" + std::to_string(i) + "\"";
    effectObjects += std::string(i ? ", " : "") + "{\"name\": \"E" + std::to_string(i) +
                     "\", \"active\": false}";
    pointObjects += std::string(i ? ", " : "") + "{\"name\": \"P" + std::to_string(i) +
                    "\", \"transform\": {\"position\": [0, 0, " + std::to_string(4 + 2 * i) +
                    "]}, \"children\": [{\"name\": \"Rank\"}]}";
  }
  // One counter serves all calls of `add`, so names and positions stay unique across levels and
  // types.
  int n = 0;
  // Obstacles stand at x 500 and from z 1000 on, far from the hole's way along x 3 to 0 and z 0 to
  // 48, so they count for the stage but are never met on the way.
  auto add = [&](int level, int type) {
    obstacles +=
        std::string(n ? ", " : "") + "{\"name\": \"O" + std::to_string(n) +
        "\", \"transform\": {\"position\": [500, 0, " + std::to_string(1000 + 3 * n) +
        "]}, \"components\": [{\"type\": \"Obstacle\", \"obstacleType\": " + std::to_string(type) +
        ", \"unitLevel\": " + std::to_string(level) + "}]}";
    ++n;
  };
  for (int level = 0; level < 3; ++level)
    for (int i = 0; i < spec.safe[level]; ++i) add(level, 1);
  // Type 2 is a bomb, type 1 a safe obstacle. Bombs come last, so O0 is a safe one whenever the
  // stage has any.
  for (int i = 0; i < spec.bombs; ++i) add(0, 2);
  // The paths of the end points and particles start at the stage's own children, so they must
  // match the names of the objects nested further down.
  return R"({"name": "Stage", "components": [{"type": "StageSimulator", "difficulty": )" +
         std::to_string(spec.difficulty) + R"(, "level1Time": )" + std::to_string(spec.level1Time) +
         R"(}], "children": [
    {"name": "Ground", "children": [{"name": "Ground"}, {"name": "Ground Out"}]},
    {"name": "Enviroment"},
    {"name": "Obstacles", "components": [{"type": "ObstacleControl"}], "children": [)" +
         obstacles + R"(]},
    {"name": "Hole Parent", "children": [
      {"name": "Hole", "transform": {"position": [3, 0, 0]},
       "components": [{"type": "Hole", "moveParent": "Hole Parent"}]}]},
    {"name": "Check Point", "children": [
      {"name": "End", "transform": {"position": [0, 0, 20]},
       "components": [{"type": "StageCheckPoint", "checkType": 1, "endPoints": [)" +
         points + R"(], "endParticles": [)" + effects + R"(]}],
       "children": [{"name": "Model", "children": [{"name": "Floor"}]},
                    {"name": "Particles", "children": [)" +
         effectObjects + R"(]},
                    {"name": "Points", "children": [)" +
         pointObjects + R"(]}]}]}]})";
}

void GameSceneTest::SetUp() {
  eng::Resources::SetRoot(assets.path());
  eng::AppPaths::SetDataDir(data.path());
  eng::Prefs::OpenDefault(data.path());
}

void GameSceneTest::TearDown() {
  eng::Prefs::CloseDefault();
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
}

void GameSceneTest::WriteStage(int n, const StageSpec& spec) {
  // Writing the same number again replaces the stage, so a test can change a file before it is
  // next prepared.
  WriteFile(assets / ("Stages/" + std::to_string(n) + ".json"), StageJson(spec));
  // A stage loads only with its reward chests in place.
  for (int tier = 0; tier < 3; ++tier)
    WriteFile(assets / ("Prefabs/Chest" + std::to_string(tier) + ".json"),
              R"({"name": "Chest", "children": [{"name": "Up"}, {"name": "Effect", "active": false},
                  {"name": "Special Effect", "active": false}]})");
}

void GameSceneTest::Launch() {
  // The save manager is created first because the game manager takes the saved stage from it. That
  // stage, number 1 in a fresh folder, must have been written before this call.
  scene.CreateObject("Save")->AddComponent<SaveManager>();
  gm = scene.CreateObject("Game")->AddComponent<GameManager>();
  // Set before the first frame runs. The tests of movement count on this speed.
  gm->holeSpeed = 10;
  Frames(1);
}

}  // namespace testing_support
