#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/wiring/GameApp.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "game/Definition.h"
#include "game/GameManager.h"
#include "hole/Hole.h"
#include "support/SceneFixture.h"

// Scenery far from the hole's lane (copies of the stage's obstacles as scenery, on
// floors of their own beside the course; a body falling alone far away) must never
// change a run: the same stage and seed give the same hole path, points, level-ups
// and end score with it and without it. The physics solves each group of touching
// bodies in an order fixed by when its bodies were made, so whatever else the world
// holds cannot reach into it.

namespace {

namespace fs = std::filesystem;

constexpr float kCopySpacing = 40.0f;
constexpr float kLoneBodyOffset = 1000.0f;
// High enough to fall for much of the run before it drops out of the world.
constexpr float kLoneBodyHeight = 300.0f;
constexpr int kScenery = static_cast<int>(ObstacleScoreType::NONE);
constexpr int kNoTrigger = static_cast<int>(ObstacleTriggerType::NONE);
constexpr int kChase = static_cast<int>(ObstacleTriggerType::CHASE);
constexpr int kAvoid = static_cast<int>(ObstacleTriggerType::AVOID);
constexpr int kPathSampleFrames = 6;
constexpr double kRunSeconds = 150;

struct Scenery {
  const char* name;
  int copies;     // further sets of the stage's obstacles beside the course, each on its own floor
  bool loneBody;  // one obstacle falling alone, far from everything
};

// What a run did, as far as a player can see it.
struct Trace {
  std::vector<eng::Vec3> path;  // the hole, every few frames
  std::vector<double> levelUps;
  std::vector<int> pointsAtLevelUps;
  int points = 0;
  eng::Json endScore;
  std::string result;
};

eng::Json& ChildNamed(eng::Json& node, const std::string& name) {
  for (eng::Json& child : node["children"])
    if (child["name"] == name) return child;
  ADD_FAILURE() << "no child " << name;
  static eng::Json none;
  return none;
}

void Shift(eng::Json& node, float dx, float dy = 0) {
  eng::Json& position = node["transform"]["position"];
  if (!position.is_array()) position = {0, 0, 0};
  position[0] = position[0].get<float>() + dx;
  position[1] = position[1].get<float>() + dy;
}

// Chasers and dodgers are kept to the road's width wherever they start, so their
// copies would come over to the course: as scenery they stay where they are put.
void MakeScenery(eng::Json& node) {
  if (node.contains("components"))
    for (eng::Json& component : node["components"]) {
      if (component["type"] != "Obstacle") continue;
      component["obstacleType"] = kScenery;
      const int trigger = component.value("triggerType", kNoTrigger);
      if (trigger == kChase || trigger == kAvoid) component["triggerType"] = kNoTrigger;
    }
  if (node.contains("children"))
    for (eng::Json& child : node["children"]) MakeScenery(child);
}

// A copy of a stage's obstacle that plays like it (it wakes with its level, falls and
// settles on its floor) but is scenery: the hole's gauge, which is a share of the
// stage's safe obstacles, stays as it was. Its template gets a scenery twin, so that
// the obstacles inside a partitioned one become scenery too.
eng::Json SceneryCopy(const fs::path& assets, const eng::Json& instance) {
  eng::Json copy = instance;
  MakeScenery(copy);
  if (!instance.contains("template")) return copy;
  const std::string from = instance["template"];
  const std::string twin = "Far Scenery/" + from;
  const fs::path twinFile = assets / (twin + ".json");
  if (!fs::exists(twinFile)) {
    eng::Json prefab = eng::Json::parse(testing_support::ReadFile(assets / (from + ".json")));
    MakeScenery(prefab);
    testing_support::WriteFile(twinFile, prefab.dump(1));
  }
  copy["template"] = twin;
  return copy;
}

// The shipped stage with far scenery added, written into a copy of the assets.
void AddScenery(const fs::path& assets, int stage, const Scenery& scenery) {
  const fs::path file = assets / "Stages" / (std::to_string(stage) + ".json");
  eng::Json root = eng::Json::parse(testing_support::ReadFile(file));
  eng::Json& obstacles = ChildNamed(root, "Obstacles");
  const eng::Json floor = ChildNamed(root, "Ground")["children"][0];
  const eng::Json originals = obstacles["children"];
  ASSERT_FALSE(originals.empty());
  for (int k = 1; k <= scenery.copies; ++k) {
    const float dx = kCopySpacing * static_cast<float>(k);
    eng::Json ground = floor;
    ground["name"] = "Far Floor " + std::to_string(k);
    ground["transform"]["scale"][0] = 2;
    Shift(ground, dx);
    obstacles["children"].push_back(ground);
    for (const eng::Json& original : originals) {
      eng::Json copy = SceneryCopy(assets, original);
      copy["name"] = original["name"].get<std::string>() + " far " + std::to_string(k);
      Shift(copy, dx);
      obstacles["children"].push_back(copy);
    }
  }
  if (scenery.loneBody) {
    eng::Json lone = SceneryCopy(assets, originals[0]);
    lone["name"] = "Lone Far Body";
    Shift(lone, kLoneBodyOffset, kLoneBodyHeight);
    obstacles["children"].push_back(lone);
  }
  testing_support::WriteFile(file, root.dump(1));
}

std::string Describe(const eng::Vec3& v) {
  std::ostringstream out;
  out.precision(9);
  out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return out.str();
}

Trace Play(int stage, unsigned seed, const fs::path& assets) {
  testing_support::ShippedGameData data;
  eng::Resources::SetRoot(assets);
  AppOptions options;
  options.headless = true;
  options.autoplay = true;
  options.stage = stage;
  options.stages = 1;
  options.seed = seed;
  options.seconds = kRunSeconds;
  Trace trace;
  GameSession session(options);
  if (!session.Start()) {
    ADD_FAILURE() << session.error();
    return trace;
  }
  long frame = 0;
  int level = 0;
  while (session.Step()) {
    const GameManager* gm = GameManager::Instance;
    if (!gm || !gm->GetHoleObject()) continue;
    if (frame++ % kPathSampleFrames == 0)
      trace.path.push_back(gm->GetHoleObject()->transform().position());
    if (gm->GetHoleLevel() > level) {
      level = gm->GetHoleLevel();
      trace.levelUps.push_back(session.scene().time().time);
      trace.pointsAtLevelUps.push_back(gm->GetHolePoint());
    }
    trace.points = gm->GetHolePoint();
  }
  EXPECT_TRUE(session.error().empty()) << session.error();
  const eng::Json report = session.Report();
  if (!report["stages"].empty()) {
    trace.result = report["stages"][0]["result"];
    trace.endScore = report["stages"][0]["endScore"];
  }
  session.Shutdown();
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  eng::Resources::ClearCache();
  return trace;
}

void ExpectSameRun(const Trace& plain, const Trace& far, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(far.result, plain.result);
  EXPECT_EQ(far.points, plain.points);
  EXPECT_EQ(far.endScore, plain.endScore);
  EXPECT_EQ(far.levelUps, plain.levelUps);
  EXPECT_EQ(far.pointsAtLevelUps, plain.pointsAtLevelUps);
  EXPECT_EQ(far.path.size(), plain.path.size());
  for (size_t i = 0; i < std::min(plain.path.size(), far.path.size()); ++i) {
    if (far.path[i] == plain.path[i]) continue;
    ADD_FAILURE() << "the hole's path parts at frame " << i * kPathSampleFrames << ": "
                  << Describe(plain.path[i]) << " without far scenery, " << Describe(far.path[i])
                  << " with it";
    break;
  }
}

struct Case {
  int stage;
  unsigned seed;
  Scenery scenery;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << "stage " << c.stage << ", seed " << c.seed << ", " << c.scenery.name;
}

class FarSceneryTest : public ::testing::TestWithParam<Case> {};

TEST_P(FarSceneryTest, FarSceneryNeverChangesTheRun) {
  const Case c = GetParam();
  const Trace plain = Play(c.stage, c.seed, HOLE_SOURCE_ASSETS);
  ASSERT_EQ(plain.result, "clear") << "the stage must clear for the comparison to mean much";
  ASSERT_EQ(plain.levelUps.size(), 2u);
  testing_support::TempDir assets;
  fs::copy(HOLE_SOURCE_ASSETS, assets.path(), fs::copy_options::recursive);
  AddScenery(assets.path(), c.stage, c.scenery);
  ExpectSameRun(plain, Play(c.stage, c.seed, assets.path()), c.scenery.name);
}

const Scenery kDoubled{"Doubled", 1, false};
const Scenery kFiveSetsAndALoneBody{"FiveSetsAndALoneBody", 4, true};
const Scenery kLoneBody{"LoneBody", 0, true};

INSTANTIATE_TEST_SUITE_P(Stages, FarSceneryTest,
                         ::testing::Values(Case{3, 1, kDoubled}, Case{3, 1, kFiveSetsAndALoneBody},
                                           Case{3, 1, kLoneBody}, Case{3, 7, kDoubled},
                                           Case{3, 7, kFiveSetsAndALoneBody}, Case{3, 7, kLoneBody},
                                           Case{50, 1, kDoubled},
                                           Case{50, 1, kFiveSetsAndALoneBody},
                                           Case{50, 1, kLoneBody}, Case{50, 7, kDoubled},
                                           Case{50, 7, kFiveSetsAndALoneBody},
                                           Case{50, 7, kLoneBody}),
                         [](const auto& param) {
                           return "Stage" + std::to_string(param.param.stage) + "Seed" +
                                  std::to_string(param.param.seed) + param.param.scenery.name;
                         });

}  // namespace
