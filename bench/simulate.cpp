// The stage simulator on the largest shipped stage: the designer waits for this on
// every run of `hole-author simulate`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/log/Log.h"
#include "stage/StageSimulator.h"

namespace {

namespace fs = std::filesystem;

// The game's own tuning, as write-setting writes it.
constexpr const char* kTuning = "8 2\n1 1.6 1.25\n1 1.1 0.6\n0 0.4 0.35\n0.55 0.5 0.45";

fs::path LargestStage() {
  fs::path best;
  std::uintmax_t size = 0;
  for (const auto& e : fs::directory_iterator(fs::path(HOLE_SOURCE_ASSETS) / "Stages")) {
    if (e.path().extension() != ".json" || e.file_size() <= size) continue;
    size = e.file_size();
    best = e.path();
  }
  return best;
}

struct Bench {
  Bench() {
    eng::log::Init("error");
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
    setting = fs::temp_directory_path() /
              ("hole-bench-setting-" + std::to_string(std::random_device{}()) + ".txt");
    std::ofstream(setting) << kTuning;
    stage = LargestStage();
    tmpl = eng::Template::LoadAsset(stage, "");
  }
  ~Bench() { fs::remove(setting); }
  fs::path setting;
  fs::path stage;
  std::shared_ptr<eng::Template> tmpl;
};

// Sorting, automatic gravity, gauges, the walk, the clusters and the rank, on a
// stage already built.
void BM_Simulate(benchmark::State& state) {
  Bench b;
  eng::Scene scene;
  StageSimulator* sim = eng::Instantiate(scene, *b.tmpl)->GetComponent<StageSimulator>();
  for (auto _ : state) {
    const std::string error = sim->Simulate(b.setting);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(sim->passObs.data());
  }
  state.SetLabel(b.stage.filename().string() + ", " + std::to_string(sim->passObs.size()) +
                 " pass records");
}
BENCHMARK(BM_Simulate)->Unit(benchmark::kMillisecond);

// What the command does past start-up: build the stage from its parsed template,
// then simulate it.
void BM_BuildAndSimulate(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    eng::Scene scene;
    StageSimulator* sim = eng::Instantiate(scene, *b.tmpl)->GetComponent<StageSimulator>();
    benchmark::DoNotOptimize(sim->Simulate(b.setting));
  }
  state.SetLabel(b.stage.filename().string());
}
BENCHMARK(BM_BuildAndSimulate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
