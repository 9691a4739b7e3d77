// One frame of a shipped stage with physics and game logic, headless, while the
// built-in player steers: the cost a phone pays every frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "app/wiring/GameApp.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"

namespace {

std::filesystem::path ScratchData() {
  auto dir = std::filesystem::temp_directory_path() /
             ("hole-bench-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Plays a whole autoplayed run of the stage per iteration and reports the per-frame
// wall time as counters (median and 99th percentile, in milliseconds).
void BM_StageFrame(benchmark::State& state) {
  eng::log::Init("error");
  const auto data = ScratchData();
  eng::AppPaths::SetDataDir(data);
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  eng::Prefs::OpenDefault(data);
  FrameTimeSummary frames;
  for (auto _ : state) {
    AppOptions o;
    o.headless = true;
    o.autoplay = true;
    o.stage = static_cast<int>(state.range(0));
    o.seconds = 60;
    GameSession session(o);
    if (!session.Start()) {
      state.SkipWithError(session.error().c_str());
      break;
    }
    while (session.Step()) {
    }
    frames.Merge(session.stats().frameMs);
  }
  eng::Prefs::CloseDefault();
  std::filesystem::remove_all(data);
  if (frames.count() == 0) return;
  state.counters["frames"] = static_cast<double>(frames.count());
  state.counters["median_ms"] = frames.Percentile(0.5);
  state.counters["p99_ms"] = frames.Percentile(0.99);
}
BENCHMARK(BM_StageFrame)->DenseRange(1, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
