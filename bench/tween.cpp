/*
 * Measures what the tween engine costs per frame and per tween. Three of the benchmarks set up
 * endlessly looping tweens once and time nothing but scene frames, so the load stays the same
 * however many iterations run. The last one times creation, completion and release together. The
 * setters write through references into a vector that is sized up front and must not be resized
 * while tweens hold them.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One frame with n float tweens playing, each through a getter and a setter.
void BM_FloatTweensFrame(benchmark::State& state) {
  eng::Scene scene;
  std::vector<float> values(static_cast<size_t>(state.range(0)));
  for (float& v : values)
    eng::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f)
        .SetLoops(-1, eng::LoopType::Yoyo);
  // This first frame is outside the timed loop, so work done once on a tween's first update is not
  // counted.
  scene.Frame(kFrame);
  for (auto _ : state) scene.Frame(kFrame);
  benchmark::DoNotOptimize(values.data());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FloatTweensFrame)->Arg(10000);

// One frame with n objects each moving and shaking.
void BM_TransformTweensFrame(benchmark::State& state) {
  eng::Scene scene;
  for (int64_t i = 0; i < state.range(0); ++i) {
    eng::Transform& t = scene.CreateObject("Gem")->transform();
    eng::DOMove(t, {1, 2, 3}, 0.7f).SetLoops(-1, eng::LoopType::Yoyo);
    // Seeding with the index gives each object its own shake, repeatable from run to run.
    eng::DOShakeScale(t, 0.5f, eng::Vec3(0.2f), {.seed = static_cast<uint64_t>(i)})
        .SetLoops(-1, eng::LoopType::Restart);
  }
  scene.Frame(kFrame);
  for (auto _ : state) scene.Frame(kFrame);
  // Two tweens per object: 5000 objects count as 10000 items a frame.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_TransformTweensFrame)->Arg(5000);

// One frame with n endless sequences of three tweens and a callback.
void BM_SequencesFrame(benchmark::State& state) {
  eng::Scene scene;
  std::vector<float> values(static_cast<size_t>(state.range(0)));
  int calls = 0;
  for (float& v : values) {
    auto get = [&v] { return v; };
    auto set = [&v](float x) { v = x; };
    // One loop lasts 0.3 + 0.3 + 0.2 = 0.8 s, or 48 frames. The joined tween's delay and run, 0.2
    // s together, fit inside the 0.3 s tween it accompanies.
    eng::NewTweenSequence()
        .Append(eng::To(get, set, 1.0f, 0.3f))
        .Append(eng::To(get, set, 0.0f, 0.3f))
        .Join(eng::To(get, set, 0.5f, 0.1f).SetDelay(0.1f))
        .AppendCallback([&calls] { ++calls; })
        .AppendInterval(0.2f)
        .SetLoops(-1);
  }
  scene.Frame(kFrame);
  for (auto _ : state) scene.Frame(kFrame);
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SequencesFrame)->Arg(1000);

// Building n short tweens and playing them to their end and release.
void BM_BuildAndFinish(benchmark::State& state) {
  eng::Scene scene;
  std::vector<float> values(static_cast<size_t>(state.range(0)));
  auto& tweens = scene.System<eng::TweenSystem>();
  for (auto _ : state) {
    // A duration of one frame lets the two frames below finish the batch before the next iteration
    // adds another.
    for (float& v : values) eng::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, kFrame);
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    benchmark::DoNotOptimize(tweens.ActiveCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildAndFinish)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
