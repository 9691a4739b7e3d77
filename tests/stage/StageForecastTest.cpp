#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "stage/StageForecast.h"
#include "stage/StageSimulator.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

using testing_support::TempDir;

// Start size 2, every factor 1: a level-0 hole of gauge s has size 2 × (1 + s / x).
constexpr const char* kFlatTuning = "10 2\n1 1 1\n1 1 1\n1 1 1\n1 1 1";

struct Obs {
  float x;
  float z;
  int level = 0;
  int type = 1;      // 1 safe, 2 bomb, 0 none
  float bottom = 0;  // the lowest y of its 1-unit box
};

std::string ObstacleWithBox(const Obs& o, int index) {
  return fmt::format(
      R"({{"name": "O{}", "transform": {{"position": [{}, {}, {}]}}, "components": [
          {{"type": "BoxCollider"}},
          {{"type": "Obstacle", "obstacleType": {}, "unitLevel": {}}}]}})",
      index, o.x, o.bottom + 0.5f, o.z, o.type, o.level);
}

std::string WalkStage(const std::vector<Obs>& obstacles, int difficulty = 1) {
  std::string children;
  for (size_t i = 0; i < obstacles.size(); ++i)
    children += (i ? "," : "") + ObstacleWithBox(obstacles[i], static_cast<int>(i));
  return fmt::format(R"({{"name": "Stage", "components": [{{"type": "StageSimulator",
      "difficulty": {}}}], "children": [{{"name": "Course", "children": [
      {{"name": "Obstacles", "components": [{{"type": "ObstacleControl"}}],
        "children": [{}]}}]}}]}})",
                     difficulty, children);
}

class SimulateTest : public testing_support::SceneTest {
 protected:
  SimulateTest() { testing_support::WriteFile(setting(), kFlatTuning); }
  // These stages have no ground or scenery for the theme to colour.
  LogCapture quiet;
  std::filesystem::path setting() const { return data / "setting.txt"; }
  StageSimulator* Stage(const std::string& json) {
    eng::GameObject* stage = eng::Instantiate(scene, *eng::Template::Parse(json, "walk stage"));
    return stage->GetComponent<StageSimulator>();
  }
  StageSimulator* Simulated(const std::vector<Obs>& obstacles, int difficulty = 1) {
    StageSimulator* sim = Stage(WalkStage(obstacles, difficulty));
    const std::string error = sim->Simulate(setting());
    EXPECT_EQ(error, "");
    return sim;
  }
  TempDir data;
};

TEST_F(SimulateTest, TheWalkScoresWhatFitsAndTimesEachStepFromTheLast) {
  // Level 0 with 4 safe obstacles and NORMAL's ratio 0.43: x = 1.72, max 1.
  // The sorting puts them in Z order whatever the authored order.
  StageSimulator* sim = Simulated({{1, 30, 0, 1, 0},
                                   {0, 10, 0, 1, 0.9f},  // bottom exactly 0.45 × size 2: fits
                                   {2, 20, 0, 1, 5},     // too high for the hole
                                   {-1, 25, 0, 2, 0},    // a bomb keeps the hole as it is
                                   {0, 40, 0, 1, 0},
                                   {0, 50, 0, 0, 0}});  // scores nothing: no record
  ASSERT_EQ(sim->passObs.size(), 4u);
  // A record shows the hole after it swallowed the obstacle.
  const float x = 0.43f * 4;
  auto radius = [x](int gauge) { return 2 * (1 + static_cast<float>(gauge) / x) / 2; };
  struct Expect {
    float z, radius, time;
    bool full, safe;
  };
  const std::vector<Expect> expected{{10, radius(1), 1, true, true},
                                     // the too-big one at z 20 left the previous z at 10
                                     {25, radius(1), 1.5f, true, false},
                                     {30, radius(2), 0.5f, true, true},
                                     {40, radius(3), 1, true, true}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& r = sim->passObs[i];
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_FLOAT_EQ(r.position.z, expected[i].z);
    EXPECT_EQ(r.position.y, 0);
    EXPECT_FLOAT_EQ(r.radius, expected[i].radius);
    EXPECT_FLOAT_EQ(r.time, expected[i].time);
    EXPECT_EQ(r.gaugeFull, expected[i].full);
    EXPECT_EQ(r.safe, expected[i].safe);
  }
  ASSERT_EQ(sim->failObs.size(), 1u);
  EXPECT_FLOAT_EQ(sim->failObs[0].centre.z, 20);
  EXPECT_FLOAT_EQ(sim->failObs[0].size.x, 1.2f);
  EXPECT_EQ(sim->holeSubLevelMaxValue, (std::vector<int>{1, 0, 0}));
  EXPECT_FLOAT_EQ(sim->holeSubLevelScaleFactor[0], 1 / x);
  // Levels without safe obstacles keep their step rather than divide by zero.
  EXPECT_FLOAT_EQ(sim->holeSubLevelScaleFactor[2], 1);
}

TEST_F(SimulateTest, ALevelChangeRestartsTheGaugeAndTheSpeedFollowsTheLevel) {
  testing_support::WriteFile(setting(), "10 2\n1 2 2\n1 3 3\n1 1 1\n1 1 1");
  StageSimulator* sim = Simulated({{0, 10, 0}, {0, 20, 0}, {0, 50, 1}, {0, 65, 1}});
  ASSERT_EQ(sim->passObs.size(), 4u);
  // Level 1 (2 safe at 0.43: x = 0.86): size 2 × 2 × (1 + 1 / x), speed 10 × 3 × 1.
  EXPECT_FLOAT_EQ(sim->passObs[2].radius, 2 * (1 + 1 / 0.86f));
  EXPECT_FLOAT_EQ(sim->passObs[2].time, 30.0f / 30);
  EXPECT_EQ(sim->passObs[2].level, 1);
  EXPECT_FLOAT_EQ(sim->passObs[3].time, 15.0f / 30);
}

TEST_F(SimulateTest, TheEndScoreCountsLevelTwoObstaclesOnTheThirteenMarkScale) {
  // 26 level-2 safe obstacles at NORMAL (ratio 1) give a maximum of 26: two per mark.
  struct Case {
    int fitting;
    const char* rank;
  };
  for (const Case& c : {Case{0, " [N] OOBPROHACKER"}, Case{5, "NO [O] BPROHACKER"},
                        Case{26, "NOOBPROHACKE [R] "}}) {
    std::vector<Obs> obstacles;
    for (int i = 0; i < 26; ++i)
      obstacles.push_back({0, 10.0f + static_cast<float>(i), 2, 1, i < c.fitting ? 0.0f : 500.0f});
    // A level-0 obstacle keeps the walk from being empty when nothing at level 2 fits.
    obstacles.push_back({0, 1, 0, 1, 0});
    StageSimulator* sim = Simulated(obstacles);
    EXPECT_EQ(sim->holeSubLevelMaxValue[2], 26);
    EXPECT_EQ(sim->rank, c.rank) << c.fitting << " fitting";
    scene.DestroyImmediate(&sim->gameObject());
  }
  EXPECT_EQ(StageForecast::RankText(4), "NOOB [P] ROHACKER");
}

TEST_F(SimulateTest, NeighboursWithinTwoRadiiShareAClusterAndBombsStayOut) {
  // Level 0, 2 safe ones at EASY (0.4): x = 0.8, a step of 1.25 per point. The
  // second record's radius decides: 1 × (1 + 2 × 1.25) = 3.5, so 7 units apart.
  struct Case {
    float gap;
    size_t clusters;
  };
  for (const Case& c : {Case{6.65f, 1}, Case{7.0f, 2}}) {
    StageSimulator* sim = Simulated({{0, 10, 0}, {c.gap, 10, 0}}, 0);
    ASSERT_EQ(sim->passObs.size(), 2u);
    ASSERT_FLOAT_EQ(sim->passObs[1].radius, 3.5f);
    EXPECT_EQ(sim->obsArea.size(), c.clusters) << "gap " << c.gap;
    scene.DestroyImmediate(&sim->gameObject());
  }

  // A bomb as the first record starts a cluster; later bombs join none.
  StageSimulator* sim = Simulated({{0, 5, 0, 2}, {0, 6, 0, 1}, {0, 7, 0, 2}, {10, 30, 0, 1}});
  ASSERT_EQ(sim->obsArea.size(), 2u);
  // The first cluster: the bomb and the safe one next to it, against 2 safe records
  // at level 0; the far one is the other half.
  EXPECT_FLOAT_EQ(sim->obsArea[0].share, 100);
  EXPECT_FLOAT_EQ(sim->obsArea[0].centre.z, 5.5f);
  const float r = sim->passObs[1].radius;
  EXPECT_FLOAT_EQ(sim->obsArea[0].size.z, 1 + 2 * r);
  EXPECT_FLOAT_EQ(sim->obsArea[0].size.y, 2 * r);
  EXPECT_FLOAT_EQ(sim->obsArea[1].share, 50);
}

TEST_F(SimulateTest, WhatTheSimulationCannotRunOnIsNamedAndTheResultsStayEmpty) {
  struct Case {
    const char* name;
    std::string setting;  // empty: no file
    std::string stage;
    const char* says;
  };
  const std::string good = WalkStage({{0, 10, 0}});
  const std::vector<Case> cases{
      {"no file", "", good, "missing"},
      {"four lines", "10 2\n1 1 1\n1 1 1\n1 1 1", good, "4 line(s)"},
      {"a word", "10 2\n1 one 1\n1 1 1\n1 1 1\n1 1 1", good, "line 2, value 2: \"one\""},
      {"two spaces", "10  2\n1 1 1\n1 1 1\n1 1 1\n1 1 1", good, "line 1, value 2"},
      {"short list", "10 2\n1 1 1\n1 1\n1 1 1\n1 1 1", good, "line 3 has 2 value(s)"},
      {"no speed", "0 2\n1 1 1\n1 1 1\n1 1 1\n1 1 1", good, "above 0"},
      {"no registry", kFlatTuning,
       R"({"name": "Stage", "components": [{"type": "StageSimulator"}]})", "no ObstacleControl"},
      {"nothing scores", kFlatTuning, WalkStage({{0, 10, 0, 0}}), "met no obstacle"},
      {"a bad level", kFlatTuning, WalkStage({{0, 10, 4}}), "unitLevel is 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(setting());
    if (!c.setting.empty()) testing_support::WriteFile(setting(), c.setting);
    StageSimulator* sim = Stage(c.stage);
    sim->rank = "stale";
    sim->passObs.resize(3);
    const std::string error = sim->Simulate(setting());
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_TRUE(sim->passObs.empty() && sim->failObs.empty() && sim->obsArea.empty());
    EXPECT_EQ(sim->rank, "");
    scene.DestroyImmediate(&sim->gameObject());
  }
}

}  // namespace
