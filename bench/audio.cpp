// Cost of the effects of one busy frame: a level-up, a burst of swallows and a run of
// gem ticks all asked for at once, on SDL2_mixer with SDL's dummy sound driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/platform/AudioDesktop.h"

namespace {

void BM_HundredEffectsInOneFrame(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  std::string warning;
  auto audio = eng::AudioDesktop::Open(warning);
  if (!audio) {
    state.SkipWithError(warning.c_str());
    return;
  }
  const std::vector<std::string> sounds{"Audio/Swallow", "Audio/Gem", "Audio/Rank Step",
                                        "Audio/Level Up", "Audio/Bomb"};
  audio->Preload(sounds);
  int frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      // Pitches as a run produces them: a gauge climbing in small steps.
      const float pitch = 1.0f + 0.6f * static_cast<float>((i + frame) % 25) / 25.0f;
      audio->PlayEffect(sounds[static_cast<size_t>(i) % sounds.size()], 0.8f, pitch);
    }
    ++frame;
  }
}
BENCHMARK(BM_HundredEffectsInOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
