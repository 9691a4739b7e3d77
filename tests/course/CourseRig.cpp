/*
 * Builds a small playable course for tests and gives them handles to inspect it. The scene parts
 * are described as JSON; Launch writes the stage and prefabs into a temporary asset folder, builds
 * the camera rig from memory, creates the game objects and steps one frame. SetUp must have
 * pointed the asset and data folders there first, and the lookups need the manager that Launch
 * stores. TearDown restores the shared asset root for later tests.
 */
#include "course/CourseRig.h"

#include <memory>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Resources.h"
#include "engine/input/Haptics.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Animator.h"
#include "game/CameraControl.h"
#include "game/SaveManager.h"
#include "hole/Hole.h"
#include "hole/VeerManualTranslate.h"
#include "obstacles/ObjectPool.h"

namespace course_test {

using eng::Json;

namespace {

// Empty components and children are left out of the node altogether instead of being written as
// empty arrays.
Json Node(const std::string& name, Json components = Json::array(), Json children = Json::array()) {
  Json n = {{"name", name}};
  if (!components.empty()) n["components"] = std::move(components);
  if (!children.empty()) n["children"] = std::move(children);
  return n;
}

// Writes only the position, so a scale can be added to the same transform afterwards without
// losing it.
Json At(Json n, float x, float y, float z) {
  n["transform"]["position"] = {x, y, z};
  return n;
}

// Both effect nodes start inactive, so finding one active means that something switched it on.
Json ChestJson(int tier) {
  Json effect = Node("Effect");
  effect["active"] = false;
  Json special = Node("Special Effect");
  special["active"] = false;
  return Node("Chest" + std::to_string(tier), Json::array(),
              {At(Node("Up"), 0, 0.6f, -0.35f), effect, special});
}

// Nine virtual cameras share one offset and only the first starts active, so there is a single
// candidate at launch. The references are paths below the rig's root, which is why they start with
// Cameras and not with Camera Control.
Json RigJson() {
  Json cameras = Json::array(), refs = Json::array();
  for (int i = 0; i < 9; ++i) {
    const std::string name = "Set-up " + std::to_string(i);
    Json cam = Node(name, {{{"type", "VirtualCamera"}, {"followOffset", {0, 8, -14}}}});
    cam["active"] = i == 0;
    cameras.push_back(cam);
    refs.push_back("Cameras/" + name);
  }
  return Node("Camera Control",
              {{{"type", "CameraControl"},
                {"virtualCameras", refs},
                {"cameraBrain", "Main Camera"},
                {"mainCamera", "Main Camera"}}},
              {Node("Main Camera", {{{"type", "Camera"}}, {{"type", "CameraBrain"}}}),
               Node("Cameras", Json::array(), cameras)});
}

}  // namespace

Json StageJson(const CourseSpec& spec) {
  // Obstacles only size the gauges; they stand far off the course.
  Json obstacles = Json::array();
  // The levels repeat 0, 1, 2, so the 13 obstacles give five of level 0 and four each of levels 1
  // and 2. They stand 3 units apart from z 1000 to 1036.
  for (int i = 0; i < 13; ++i)
    obstacles.push_back(
        At(Node("O" + std::to_string(i),
                {{{"type", "Obstacle"}, {"obstacleType", 1}, {"unitLevel", i % 3}}}),
           500, 0, 1000.0f + 3 * i));
  // Paths in these references start below the stage root. Renaming or moving a node here means
  // changing the matching paths, including those used by the lookup helpers.
  Json hole =
      At(Node("Hole",
              {{{"type", "Hole"},
                {"moveParent", "Hole Parent"},
                {"veerTouch", "Steering"},
                {"holeTrigger", "Hole Parent/Hole/Consumer"}}},
              {Node("Consumer",
                    {{{"type", "HoleTrigger"}, {"effectParent", "Hole Parent/Hole/Effects"}}}),
               Node("Effects")}),
         3, 0, 0);
  Json checks = Json::array();
  // A negative pass level leaves the gate out of the stage, and then Gate, StoneAnimator, Rock and
  // Fired have nothing to look at.
  if (spec.gatePassLevel >= 0) {
    // Positions are local to the parent. The stone hangs under the gate at kGateZ, so subtracting
    // kGateZ puts it at kStoneZ in the world. The stone's scale also stretches the rock's offset,
    // lifting it to half of kStoneSize.
    Json rock = At(Node("Rock"), 0, 0.5f, 0);
    Json stone = At(
        Node("Stone", {{{"type", "Animator"}, {"defaultState", "Wait"}}, {{"type", "StonePose"}}},
             {rock}),
        8, 0, kStoneZ - kGateZ);
    stone["transform"]["scale"] = {kStoneSize, kStoneSize, kStoneSize};
    checks.push_back(At(Node("Gate",
                             {{{"type", "StageCheckPoint"},
                               {"checkType", 0},
                               {"passLevel", spec.gatePassLevel},
                               {"offsetZ", spec.gateOffsetZ},
                               {"stoneAnimation", "Check Point/Gate/Stone"},
                               {"stoneObject", "Check Point/Gate/Stone/Rock"}}},
                             {stone}),
                        0, 0, kGateZ));
  }
  Json points = Json::array(), pointRefs = Json::array();
  for (int i = 0; i < spec.endPoints; ++i) {
    const std::string name = "P" + std::to_string(i);
    Json children = Json::array();
    // With rankOnEveryPoint off, only the point at index 5 lacks a Rank child, which needs at
    // least six end points to have any effect.
    if (spec.rankOnEveryPoint || i != 5) children.push_back(Node("Rank"));
    children.push_back(Node("Canvas", Json::array(), {Node("Size")}));
    // Points are spaced from the end's own origin: the first is 4 units past kEndZ, and each later
    // one is kPointStep further.
    points.push_back(At(Node(name, Json::array(), children), 0, 0, 4 + kPointStep * i));
    pointRefs.push_back("Check Point/End/Points/" + name);
  }
  Json effects = Json::array(), effectRefs = Json::array();
  // The effects start inactive, so LitEndEffects counts just those switched on during the test.
  for (int i = 0; i < spec.endEffects; ++i) {
    Json e = Node("E" + std::to_string(i));
    e["active"] = false;
    effects.push_back(e);
    effectRefs.push_back("Check Point/End/Particles/E" + std::to_string(i));
  }
  Json decor = Json::array(), decorRefs = Json::array();
  for (const char* d : {"Animal", "Airplane", "Vehicle"}) {
    decor.push_back(Node(d));
    decorRefs.push_back(std::string("Check Point/End/Decor/") + d);
  }
  checks.push_back(
      At(Node("End",
              {{{"type", "StageCheckPoint"},
                {"checkType", 1},
                {"endPoints", pointRefs},
                {"endParticles", effectRefs},
                {"endObjects", decorRefs}}},
              {Node("Model", Json::array(), {Node("Floor")}), Node("Points", Json::array(), points),
               Node("Particles", Json::array(), effects), Node("Decor", Json::array(), decor)}),
         0, 0, kEndZ));
  return Node("Stage",
              {{{"type", "StageSimulator"}, {"difficulty", 1}, {"endTheme", spec.endTheme}}},
              {Node("Ground", Json::array(), {Node("Ground"), Node("Ground Out")}),
               Node("Enviroment"), Node("Obstacles", {{{"type", "ObstacleControl"}}}, obstacles),
               Node("Hole Parent", Json::array(), {hole}),
               Node("Steering", {{{"type", "VeerManualTranslate"}, {"Target", "Hole Parent"}}}),
               Node("Check Point", Json::array(), checks)});
}

// The cache is cleared after the root moves, so assets loaded by an earlier test are not reused. A
// new Haptics object starts an empty record of pulses for Pulses to count.
void CourseTest::SetUp() {
  eng::Resources::SetRoot(assets.path());
  eng::Resources::ClearCache();
  eng::AppPaths::SetDataDir(data.path());
  eng::Prefs::OpenDefault(data.path());
  eng::Haptics::Install(std::make_unique<eng::Haptics>());
}

void CourseTest::TearDown() {
  eng::Prefs::CloseDefault();
  eng::Resources::ClearCache();
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
}

// The stage and prefab files are written before the game objects exist, so they are ready when the
// game loads them. The speed and camera link are set before the first frame runs. Tests call this
// before any helper that uses gm.
void CourseTest::Launch(const CourseSpec& spec) {
  testing_support::WriteFile(assets / "Stages/1.json", StageJson(spec).dump(2));
  if (spec.chests)
    for (int tier = 0; tier < 3; ++tier)
      testing_support::WriteFile(assets / ("Prefabs/Chest" + std::to_string(tier) + ".json"),
                                 ChestJson(tier).dump(2));
  // Written even when the spec asks for no chests.
  testing_support::WriteFile(assets / "Particles/Chest Create.json", Node("Chest Create").dump(2));
  auto rig = eng::Template::Parse(RigJson().dump(), "rig.json");
  eng::GameObject* rigObject = eng::Instantiate(scene, *rig);
  camera = rigObject->GetComponent<CameraControl>();
  brain = rigObject->Find("Main Camera")->GetComponent<eng::CameraBrain>();
  scene.CreateObject("Pool")->AddComponent<ObjectPool>();
  scene.CreateObject("Save")->AddComponent<SaveManager>();
  eng::GameObject* game = scene.CreateObject("Game");
  gm = game->AddComponent<GameManager>();
  gm->holeSpeed = 10;
  gm->cameraControl.Reset(camera);
  Frames(1);
}

// The end score counts only at level 2: SetHole(2, 7) stores 7 as the sub level, while SetHole(1,
// 7) stores 0. The limit for level 2 is raised to the number of end points before the score is
// stored.
void CourseTest::SetHole(int level, int endScore) {
  gm->holeLevel = level;
  gm->holeSubLevelMaxValue[2] = StageCheckPoint::kEndPointCount;
  gm->holeSubLevel = level == 2 ? endScore : 0;
}

eng::Vec3 CourseTest::HolePos() const {
  return gm->GetHoleObject()->transform().position();
}
float CourseTest::HoleZ() const {
  return HolePos().z;
}
// The path starts below the stage object, as in Check Point/Gate, without the stage's own name.
eng::GameObject* CourseTest::Find(const std::string& path) const {
  return gm->GetStageObject()->Find(path);
}
StageCheckPoint* CourseTest::Gate() const {
  return Find("Check Point/Gate")->GetComponent<StageCheckPoint>();
}
StageCheckPoint* CourseTest::End() const {
  return Find("Check Point/End")->GetComponent<StageCheckPoint>();
}
eng::Animator* CourseTest::StoneAnimator() const {
  return Find("Check Point/Gate/Stone")->GetComponent<eng::Animator>();
}
eng::GameObject* CourseTest::Rock() const {
  return Find("Check Point/Gate/Stone/Rock");
}
// Reached through the hole and not by a stage path, so it gives the steering the hole is really
// linked to.
VeerManualTranslate* CourseTest::Steering() const {
  return gm->GetHoleObject()->GetVeerTouch();
}

// Searches the animator's recorded calls, not its present state, so a trigger still counts after
// the animation has moved on. Other kinds of call with the same name are passed over.
bool CourseTest::Fired(const std::string& trigger) const {
  for (const auto& call : StoneAnimator()->history())
    if (call.kind == eng::Animator::Call::Kind::SetTrigger && call.name == trigger) return true;
  return false;
}

int CourseTest::Pulses(eng::HapticPattern pattern) const {
  int n = 0;
  // Each comparison adds 1 for a match and 0 otherwise.
  for (eng::HapticPattern p : eng::Haptics::Get().played()) n += p == pattern;
  return n;
}

int CourseTest::LitEndEffects() const {
  int n = 0;
  // An empty reference is skipped before it is read. The effect's own flag is counted, so an
  // inactive parent does not lower the result.
  for (const auto& e : End()->endParticles) n += e && e->activeSelf();
  return n;
}

}  // namespace course_test
