// What obstacles cost per frame: a shipped stage as it ships and with its obstacles
// repeated five and ten times over, played headless by the built-in player. Each copy
// stands on a floor of its own far beside the course, out of the hole's reach, and
// scores nothing, so the gauges, the hole's growth and the run are those of the stage
// as shipped: every copy is awakened at its level and falls, rests and sleeps as its
// original would, and the hole never meets it.
//
// BM_ObstacleFrame reports the frame time of one run (arguments: stage, copies), and
// whether the run still ends as it does without copies. BM_ObstacleMarginal plays the
// stage at five and at ten times in turn and reports what the obstacles and bodies
// added between the two cost per frame: the fixed costs of a frame cancel out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/wiring/GameApp.h"
#include "bench/ShippedGameData.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "obstacles/Obstacle.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kHeaviestStage = 50;
constexpr int kEarlyStage = 3;
// The widest course is under 20 units across: copies 40 apart never come near it.
constexpr float kCopySpacing = 40.0f;
// Long enough for the built-in player to reach a shipped stage's end.
constexpr double kGameSeconds = 70;
constexpr int kMarginalRounds = 3;
const std::string kSceneryPrefix = "Scenery ";

fs::path Scratch(const std::string& what) {
  auto dir = fs::temp_directory_path() /
             ("hole-bench-" + what + "-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  return dir;
}

json ReadJson(const fs::path& file) {
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  return json::parse(text.str());
}

// Every obstacle of a template, its pieces included, made one that scores nothing.
void ScoreNothing(json& object) {
  if (object.contains("components"))
    for (json& c : object["components"])
      if (c.value("type", "") == "Obstacle") c["obstacleType"] = 0;
  if (object.contains("children"))
    for (json& child : object["children"]) ScoreNothing(child);
}

// Beside each obstacle template the stage uses, a scenery twin that scores nothing
// (an instance cannot override its template's pieces, so the twin is a template).
std::string SceneryTemplate(const fs::path& root, const std::string& original,
                            std::set<std::string>& written) {
  const fs::path path(original);
  const std::string twin =
      (path.parent_path() / (kSceneryPrefix + path.filename().string())).string();
  if (written.insert(twin).second) {
    json prefab = ReadJson(root / (original + ".json"));
    ScoreNothing(prefab);
    std::ofstream(root / (twin + ".json")) << prefab.dump();
  }
  return twin;
}

// A copy of the assets whose stage `stageNumber` holds `times` sets of its obstacles,
// all but the first scenery beside the course.
fs::path AssetsWithObstaclesTimes(int stageNumber, int times) {
  const fs::path root = Scratch("assets");
  fs::copy(HOLE_SOURCE_ASSETS, root, fs::copy_options::recursive);
  const fs::path file = root / ("Stages/" + std::to_string(stageNumber) + ".json");
  json stage = ReadJson(file);
  json* obstacles = nullptr;
  json ground;
  for (auto& child : stage["children"]) {
    if (child["name"] == "Obstacles") obstacles = &child;
    if (child["name"] == "Ground") ground = child["children"][0];
  }
  const json originals = (*obstacles)["children"];
  std::set<std::string> written;
  for (int k = 1; k < times; ++k) {
    const float dx = kCopySpacing * static_cast<float>(k);
    json floor = ground;
    floor["name"] = "Floor " + std::to_string(k);
    floor["transform"]["position"][0] = dx;
    floor["transform"]["scale"][0] = 2;
    (*obstacles)["children"].push_back(floor);
    for (json copy : originals) {
      auto& position = copy["transform"]["position"];
      if (!position.is_array()) position = {0, 0, 0};
      position[0] = position[0].get<float>() + dx;
      if (copy.contains("template"))
        copy["template"] = SceneryTemplate(root, copy["template"].get<std::string>(), written);
      else
        ScoreNothing(copy);
      (*obstacles)["children"].push_back(copy);
    }
  }
  std::ofstream(file) << stage.dump();
  return root;
}

struct Run {
  FrameTimeSummary frames;
  double meanMs = 0;
  size_t obstacles = 0;
  size_t bodies = 0;
  std::string result;
  int holeLevel = 0;
  int holePoint = 0;
};

// One autoplayed run of the stage from the assets at `assets`.
bool Play(int stageNumber, const fs::path& assets, Run& run, std::string& error) {
  const fs::path data = Scratch("data");
  eng::AppPaths::SetDataDir(data);
  eng::Resources::SetRoot(assets);
  eng::Prefs::OpenDefault(data);
  bool started;
  {
    GameSession session(HeadlessAutoplay(stageNumber, kGameSeconds));
    started = session.Start();
    if (started) {
      const auto start = std::chrono::steady_clock::now();
      while (session.Step()) {
        // Counted once the stage is built, before the hole has swallowed any of it.
        const GameManager* gm = GameManager::Instance;
        if (run.obstacles == 0 && gm && gm->GetStageObject()) {
          run.bodies = session.scene().System<eng::PhysicsWorld>().rigidbodyCount();
          run.obstacles = gm->GetStageObject()->GetComponentsInChildren<Obstacle>(true).size();
        }
      }
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      run.frames = session.stats().frameMs;
      run.meanMs = took.count() / static_cast<double>(std::max<uint64_t>(run.frames.count(), 1));
      const eng::Json report = session.Report();
      run.result = report.value("result", "");
      run.holeLevel = report.value("holeLevel", 0);
      run.holePoint = report.value("holePoint", 0);
      session.Shutdown();
    } else {
      error = session.error();
    }
  }
  eng::Prefs::CloseDefault();
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  fs::remove_all(data);
  return started;
}

void BM_ObstacleFrame(benchmark::State& state) {
  eng::log::Init("error");
  const int stageNumber = static_cast<int>(state.range(0));
  const fs::path assets = AssetsWithObstaclesTimes(stageNumber, static_cast<int>(state.range(1)));
  Run run;
  std::string error;
  for (auto _ : state) {
    if (!Play(stageNumber, assets, run, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  fs::remove_all(assets);
  if (run.frames.count() == 0) return;
  state.counters["obstacles"] = static_cast<double>(run.obstacles);
  state.counters["bodies"] = static_cast<double>(run.bodies);
  state.counters["median_ms"] = run.frames.Percentile(0.5);
  state.counters["p99_ms"] = run.frames.Percentile(0.99);
  state.counters["mean_ms"] = run.meanMs;
  state.counters["cleared"] = run.result == "clear" ? 1 : 0;
  state.counters["hole_level"] = run.holeLevel;
  state.counters["hole_point"] = run.holePoint;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_ObstacleMarginal(benchmark::State& state) {
  eng::log::Init("error");
  const int stageNumber = static_cast<int>(state.range(0));
  const fs::path five = AssetsWithObstaclesTimes(stageNumber, 5);
  const fs::path ten = AssetsWithObstaclesTimes(stageNumber, 10);
  Run atFive, atTen;
  std::vector<double> fiveMs, tenMs;
  std::string error;
  for (auto _ : state) {
    // In turn, so that both see the same machine.
    for (int round = 0; round < kMarginalRounds; ++round) {
      if (!Play(stageNumber, five, atFive, error) || !Play(stageNumber, ten, atTen, error)) {
        state.SkipWithError(error.c_str());
        break;
      }
      fiveMs.push_back(atFive.meanMs);
      tenMs.push_back(atTen.meanMs);
    }
  }
  fs::remove_all(five);
  fs::remove_all(ten);
  if (fiveMs.empty() || atTen.obstacles <= atFive.obstacles) return;
  const double addedMs = Median(tenMs) - Median(fiveMs);
  state.counters["mean_ms_x5"] = Median(fiveMs);
  state.counters["mean_ms_x10"] = Median(tenMs);
  state.counters["us_per_obstacle"] =
      addedMs * 1000.0 / static_cast<double>(atTen.obstacles - atFive.obstacles);
  state.counters["us_per_body"] =
      addedMs * 1000.0 / static_cast<double>(atTen.bodies - atFive.bodies);
  state.counters["both_cleared"] = atFive.result == "clear" && atTen.result == "clear" ? 1 : 0;
}

BENCHMARK(BM_ObstacleFrame)
    ->Args({kHeaviestStage, 1})
    ->Args({kHeaviestStage, 5})
    ->Args({kHeaviestStage, 10})
    ->Args({kEarlyStage, 10})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObstacleMarginal)
    ->Arg(kHeaviestStage)
    ->Arg(kEarlyStage)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
