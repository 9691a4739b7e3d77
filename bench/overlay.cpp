// The overlay of the game scene drawn offscreen on Mesa's software rasteriser, at
// the window's default size: the HUD's share of every frame, gathering the elements
// and drawing them, mid-run (8 s) and on the end screen (48 s: the rank row, the
// banner, the clear screen and the gem counter).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "ShippedGameData.h"
#include "app/wiring/GameApp.h"
#include "engine/render/gl/EglContext.h"
#include "engine/render/gl/OverlayRenderer.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

void BM_OverlayDraw(benchmark::State& state) {
  const auto data = OpenShippedGameData();
  std::string error;
  auto context = eng::gl::EglContext::Create(kWidth, kHeight, error);
  eng::gl::OverlayRenderer overlay;
  if (!context || !overlay.Init(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  context->Bind();
  GameSession session(HeadlessAutoplay(1, static_cast<double>(state.range(0))));
  if (!session.Start()) {
    state.SkipWithError(session.error().c_str());
    return;
  }
  while (session.Step()) {
  }
  int calls = 0;
  for (auto _ : state) {
    calls = overlay.Draw(session.scene(), kWidth, kHeight);
    context->Finish();
  }
  state.counters["drawCalls"] = calls;
  state.counters["triangles"] = static_cast<double>(overlay.batch().vertices().size() / 3);
  session.Shutdown();
  CloseShippedGameData(data);
}
BENCHMARK(BM_OverlayDraw)->Arg(8)->Arg(48)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
