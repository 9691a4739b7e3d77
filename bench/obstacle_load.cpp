// What obstacles cost per frame: the heaviest shipped stage as it ships and with its
// obstacles repeated ten times over (each copy on a floor of its own beside the
// course), and an early stage repeated as often, played headless by the built-in
// player. Side by side, so all see the same machine; per_obstacle_us is the frame
// median divided by the obstacles held. Arguments: stage, copies.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "app/wiring/GameApp.h"
#include "bench/ShippedGameData.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "obstacles/Obstacle.h"

namespace {

namespace fs = std::filesystem;
constexpr int kHeaviestStage = 50;
constexpr int kEarlyStage = 3;
constexpr float kCopySpacing = 40.0f;

fs::path Scratch(const std::string& what) {
  auto dir = fs::temp_directory_path() /
             ("hole-bench-" + what + "-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  return dir;
}

// A copy of the assets whose stage `stageNumber` holds `times` sets of its obstacles.
fs::path AssetsWithObstaclesTimes(int stageNumber, int times) {
  const fs::path root = Scratch("assets");
  fs::copy(HOLE_SOURCE_ASSETS, root, fs::copy_options::recursive);
  const fs::path file = root / ("Stages/" + std::to_string(stageNumber) + ".json");
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  auto stage = nlohmann::json::parse(text.str());
  nlohmann::json* obstacles = nullptr;
  nlohmann::json ground;
  for (auto& child : stage["children"]) {
    if (child["name"] == "Obstacles") obstacles = &child;
    if (child["name"] == "Ground") ground = child["children"][0];
  }
  const nlohmann::json originals = (*obstacles)["children"];
  for (int k = 1; k < times; ++k) {
    const float dx = kCopySpacing * static_cast<float>(k);
    nlohmann::json floor = ground;
    floor["name"] = "Floor " + std::to_string(k);
    floor["transform"]["position"][0] = dx;
    floor["transform"]["scale"][0] = 2;
    (*obstacles)["children"].push_back(floor);
    for (nlohmann::json copy : originals) {
      auto& position = copy["transform"]["position"];
      if (!position.is_array()) position = {0, 0, 0};
      position[0] = position[0].get<float>() + dx;
      (*obstacles)["children"].push_back(copy);
    }
  }
  std::ofstream(file) << stage.dump();
  return root;
}

void BM_ObstacleFrame(benchmark::State& state) {
  eng::log::Init("error");
  const int stageNumber = static_cast<int>(state.range(0));
  const fs::path assets = AssetsWithObstaclesTimes(stageNumber, static_cast<int>(state.range(1)));
  const fs::path data = Scratch("data");
  eng::AppPaths::SetDataDir(data);
  eng::Resources::SetRoot(assets);
  eng::Prefs::OpenDefault(data);
  FrameTimeSummary frames;
  size_t obstacles = 0;
  for (auto _ : state) {
    GameSession session(HeadlessAutoplay(stageNumber, 30));
    if (!session.Start()) {
      state.SkipWithError(session.error().c_str());
      break;
    }
    while (session.Step()) {
    }
    if (GameManager::Instance && GameManager::Instance->GetStageObject())
      obstacles =
          GameManager::Instance->GetStageObject()->GetComponentsInChildren<Obstacle>(true).size();
    frames.Merge(session.stats().frameMs);
    session.Shutdown();
  }
  eng::Prefs::CloseDefault();
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  fs::remove_all(data);
  fs::remove_all(assets);
  if (frames.count() == 0 || obstacles == 0) return;
  state.counters["obstacles"] = static_cast<double>(obstacles);
  state.counters["median_ms"] = frames.Percentile(0.5);
  state.counters["p99_ms"] = frames.Percentile(0.99);
  state.counters["per_obstacle_us"] =
      frames.Percentile(0.5) * 1000.0 / static_cast<double>(obstacles);
}

BENCHMARK(BM_ObstacleFrame)
    ->Args({kHeaviestStage, 1})
    ->Args({kHeaviestStage, 10})
    ->Args({kEarlyStage, 10})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
