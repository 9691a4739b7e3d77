// The overlay's share of a frame at the end of a stage: a burst of reward gems
// flying from the chest to the counter, each a pooled picture with its own tween
// sequence, on top of the shipped game scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/wiring/GameApp.h"
#include "bench/ShippedGameData.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "hud/GameCanvas.h"

namespace {

// Per iteration one burst of state.range(0) gems, played until every gem has
// landed (1.1 s at most) and the save has come; the frames' wall time is reported
// as median and 99th percentile in milliseconds, and the scene's object count after
// the last burst shows the pool reusing the gems rather than piling them up.
void BM_GemBurst(benchmark::State& state) {
  const auto data = OpenShippedGameData();
  {
    AppOptions o;
    o.headless = true;
    o.seconds = 1e9;
    GameSession session(o);
    if (!session.Start() || !session.Step()) {
      state.SkipWithError(session.error().c_str());
      return;
    }
    GameManager* gm = GameManager::Instance;
    GameCanvas* canvas = gm->GetGameCanvas();
    gm->StartStage();
    gm->GetStageObject()->SetActive(false);
    gm->SetEnabled(false);
    gm->SetState(GameState::END);
    gm->SetState(GameState::END_SCENE);
    gm->holePoint = static_cast<int>(state.range(0));
    FrameTimeSummary frames;
    for (auto _ : state) {
      canvas->CreateClearGem({0, 1, 40});
      for (int f = 0; f < 80; ++f) {
        const auto start = std::chrono::steady_clock::now();
        session.Step();
        frames.Add(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
      }
    }
    state.counters["median_ms"] = frames.Percentile(0.5);
    state.counters["p99_ms"] = frames.Percentile(0.99);
    state.counters["objects"] = static_cast<double>(session.scene().ObjectCount());
    session.Shutdown();
  }
  eng::Prefs::CloseDefault();
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_GemBurst)->Arg(25)->Arg(200)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
