// All fifty stages autoplayed one after the other in one process, the way a player
// goes through them: the wall time of the whole run, and whether memory stays flat
// from stage to stage (what a stage change leaves behind adds up over a session).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/wiring/GameApp.h"
#include "bench/ShippedGameData.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"

namespace {

constexpr int kStages = 50;
// The stage whose end the memory figures are measured from: by then every kind of
// obstacle, effect and material has been loaded once.
constexpr int kWarmStage = 5;
// Game seconds the reward stays up before the next stage is asked for.
constexpr double kRewardSeconds = 2;

// A figure from /proc/self/status in megabytes: "VmRSS" now, "VmHWM" the peak.
double StatusMegabytes(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return 0;
}

void BM_FiftyStagesInOneRun(benchmark::State& state) {
  const auto data = OpenShippedGameData();
  for (auto _ : state) {
    GameSession session(HeadlessAutoplay(1, kStages * 120.0));
    if (!session.Start()) {
      state.SkipWithError(session.error().c_str());
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    int cleared = 0, died = 0;
    double afterWarm = 0, endedAt = -1, sceneAt = -1;
    int stage = 0;
    while (cleared < kStages && session.Step()) {
      GameManager* gm = GameManager::Instance;
      const double now = session.scene().time().time;
      if (gm->GetCurrentStage() != stage) {
        stage = gm->GetCurrentStage();
        endedAt = -1;
        sceneAt = -1;
      }
      const GameState s = gm->State();
      if (s != GameState::END && s != GameState::END_SCENE && s != GameState::DEATH) continue;
      if (endedAt < 0) {
        endedAt = now;
        if (s == GameState::DEATH) ++died;
        if (++cleared == kWarmStage) afterWarm = StatusMegabytes("VmRSS");
      }
      if ((s == GameState::END_SCENE || s == GameState::DEATH) && sceneAt < 0) sceneAt = now;
      // The built-in player moves on by itself where the game offers it; a stage
      // still waiting once its reward is shown is moved on here.
      if (sceneAt >= 0 && now - sceneAt > kRewardSeconds && cleared < kStages) {
        if (s == GameState::DEATH)
          gm->RePrepareStage();
        else
          gm->NextPrepareStage();
      }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!session.error().empty()) state.SkipWithError(session.error().c_str());
    state.counters["stages"] = cleared;
    state.counters["deaths"] = died;
    state.counters["wall_s"] = wall;
    state.counters["game_s"] = session.scene().time().time;
    state.counters["rss_after_stage5_mb"] = afterWarm;
    state.counters["rss_end_mb"] = StatusMegabytes("VmRSS");
    state.counters["peak_rss_mb"] = StatusMegabytes("VmHWM");
    session.Shutdown();
  }
  CloseShippedGameData(data);
}
BENCHMARK(BM_FiftyStagesInOneRun)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
