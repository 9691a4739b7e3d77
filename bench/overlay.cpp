// The overlay of the game scene drawn offscreen on Mesa's software rasteriser, at
// the window's default size, mid-run: the HUD's share of every frame, gathering the
// elements and drawing them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "app/wiring/GameApp.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/gl/EglContext.h"
#include "engine/render/gl/OverlayRenderer.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

void BM_OverlayDraw(benchmark::State& state) {
  eng::log::Init("error");
  const auto data = std::filesystem::temp_directory_path() /
                    ("hole-bench-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(data);
  eng::AppPaths::SetDataDir(data);
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  eng::Prefs::OpenDefault(data);
  std::string error;
  auto context = eng::gl::EglContext::Create(kWidth, kHeight, error);
  eng::gl::OverlayRenderer overlay;
  if (!context || !overlay.Init(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  context->Bind();
  AppOptions o;
  o.headless = true;
  o.autoplay = true;
  o.stage = 1;
  o.seconds = 8;
  GameSession session(o);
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
  eng::Prefs::CloseDefault();
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_OverlayDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
