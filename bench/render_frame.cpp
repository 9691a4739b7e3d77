// The CPU side of one drawn frame of the heaviest shipped stage: walking the scene,
// culling, sorting the draw list by its keys and filling the instance buffers. The
// stage's renderers are copied 1 to 5 times over to show how it grows.
//
// Then whole frames drawn offscreen on Mesa's software rasteriser at the window's
// default size, the world and the overlay, with the draw calls each part takes: of
// that stage's end, as the hole rolls onto the rank marks (41 s: every mark's sign
// and size label in view) and on the end screen with the chest open (48 s); and of
// play on stage 3 (12 s: the road, its obstacles and the hills ahead), the frame a
// window's players are measured on.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/wiring/GameApp.h"
#include "bench/ShippedGameData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/DrawList.h"
#include "engine/render/gl/EglContext.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/OverlayRenderer.h"

namespace {

constexpr int kHeaviestStage = 50;
constexpr int kPlayedStage = 3;
constexpr float kAspect = 540.0f / 960.0f;

// Copies every drawn renderer of the scene `copies` times, each copy a root object
// at its original's world pose, nudged so the copies are distinct objects.
void CopyRenderers(eng::Scene& scene, int copies) {
  const auto originals = scene.FindObjectsOfType<eng::MeshRenderer>();
  for (int c = 1; c <= copies; ++c)
    for (const eng::MeshRenderer* r : originals) {
      eng::GameObject* go = scene.CreateObject(r->gameObject().name() + " copy");
      const eng::Transform& t = r->transform();
      go->transform().SetPosition(t.position() + eng::Vec3(0.01f * static_cast<float>(c), 0, 0));
      go->transform().SetRotation(t.rotation());
      go->transform().SetLocalScale(t.lossyScale());
      auto* copy = go->AddComponent<eng::MeshRenderer>();
      copy->SetMesh(r->mesh());
      copy->SetSharedMaterial(r->sharedMaterial());
    }
}

void BM_DrawListBuild(benchmark::State& state) {
  const auto data = OpenShippedGameData();
  {
    GameSession session(HeadlessAutoplay(kHeaviestStage, 60));
    if (!session.Start()) {
      state.SkipWithError(session.error().c_str());
      return;
    }
    // A few seconds in: the run is under way and every obstacle is in place.
    while (session.scene().time().time < 3.0 && session.Step()) {
    }
    const int multiple = static_cast<int>(state.range(0));
    CopyRenderers(session.scene(), multiple - 1);
    eng::gl::DrawList list;
    for (auto _ : state) {
      eng::gl::ViewSetup view;
      eng::gl::DrawList::SetupView(session.scene(), kAspect, view);
      list.Build(session.scene(), view, session.scene().time().time);
      benchmark::DoNotOptimize(list.instances().data());
    }
    state.counters["renderers"] =
        static_cast<double>(session.scene().FindObjectsOfType<eng::MeshRenderer>().size());
    state.counters["instances"] = static_cast<double>(list.instances().size());
    state.counters["batches"] = static_cast<double>(list.batches().size());
    state.SetComplexityN(multiple);
    session.Shutdown();
  }
  CloseShippedGameData(data);
}
BENCHMARK(BM_DrawListBuild)
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// Frames of `stage` at the game second state.range(0), with shadows and smoothed
// edges as asked.
void StageFrame(benchmark::State& state, int stage, bool shadows = true, bool smoothing = false) {
  constexpr int kWidth = 540, kHeight = 960;
  const auto data = OpenShippedGameData();
  std::string error;
  auto context = eng::gl::EglContext::Create(kWidth, kHeight, error);
  eng::gl::GlRenderer world;
  eng::gl::OverlayRenderer overlay;
  if (!context || !(context->Bind(), world.Init(error)) || !overlay.Init(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  world.SetShadows(shadows);
  world.SetSmoothing(smoothing);
  {
    GameSession session(HeadlessAutoplay(stage, static_cast<double>(state.range(0))));
    if (!session.Start()) {
      state.SkipWithError(session.error().c_str());
      return;
    }
    while (session.Step()) {
    }
    eng::gl::FrameStats stats;
    int overlayCalls = 0;
    for (auto _ : state) {
      context->Bind();
      stats = world.Render(session.scene(), kWidth, kHeight);
      overlayCalls = overlay.Draw(session.scene(), kWidth, kHeight);
      context->Finish();
    }
    state.counters["worldCalls"] = stats.drawCalls;
    state.counters["overlayCalls"] = overlayCalls;
    state.counters["drawCalls"] = stats.drawCalls + overlayCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    session.Shutdown();
  }
  CloseShippedGameData(data);
}

void BM_EndFrame(benchmark::State& state) {
  StageFrame(state, kHeaviestStage);
}
BENCHMARK(BM_EndFrame)->Arg(41)->Arg(48)->Unit(benchmark::kMillisecond);

// Then with each quality the game may choose: shadows, smoothed edges.
void BM_PlayFrame(benchmark::State& state) {
  StageFrame(state, kPlayedStage, state.range(1) != 0, state.range(2) != 0);
}
BENCHMARK(BM_PlayFrame)
    ->ArgNames({"second", "shadows", "smoothing"})
    ->Args({12, 1, 0})
    ->Args({12, 1, 1})
    ->Args({12, 0, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
