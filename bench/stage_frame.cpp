// One frame of a shipped stage with physics and game logic, headless, while the
// built-in player steers: the cost a phone pays every frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "app/wiring/GameApp.h"
#include "bench/ShippedGameData.h"
#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"

namespace {

// Plays a whole autoplayed run of the stage per iteration and reports the per-frame
// wall time as counters (median and 99th percentile, in milliseconds).
void BM_StageFrame(benchmark::State& state) {
  const auto data = OpenShippedGameData();
  FrameTimeSummary frames;
  for (auto _ : state) {
    GameSession session(HeadlessAutoplay(static_cast<int>(state.range(0)), 60));
    if (!session.Start()) {
      state.SkipWithError(session.error().c_str());
      break;
    }
    while (session.Step()) {
    }
    frames.Merge(session.stats().frameMs);
  }
  CloseShippedGameData(data);
  if (frames.count() == 0) return;
  state.counters["frames"] = static_cast<double>(frames.count());
  state.counters["median_ms"] = frames.Percentile(0.5);
  state.counters["p99_ms"] = frames.Percentile(0.99);
}
BENCHMARK(BM_StageFrame)->DenseRange(1, 5)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
