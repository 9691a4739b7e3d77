// Cost of the object model: building a large template, and one frame of many
// updating components and running sequences.
#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"

namespace {

// Builds scenes from generated JSON and times two things: instantiating a parsed template, and
// running one frame. ManyObjects makes a root with a flat list of children, each carrying the
// BenchSpinner component registered below. The frame benchmark also starts one Bob sequence on
// each child's Spinner.
class Spinner : public eng::Component {
 public:
  const char* TypeName() const override { return "BenchSpinner"; }
  void Visit(eng::FieldVisitor& v) override { v.Field("speed", speed); }
  void Update() override { transform().Rotate({0, speed * time().deltaTime, 0}); }
  float speed = 90;
};
using BenchSpinner = Spinner;
ENG_REGISTER_COMPONENT(BenchSpinner)

eng::Json ManyObjects(int count) {
  eng::Json children = eng::Json::array();
  // The root counts towards `count`, so 1000 gives 999 children. Child 57 sits at x 7, z 5 with
  // speed 57.
  for (int i = 0; i < count - 1; ++i) {
    children.push_back(
        {{"name", "Obstacle " + std::to_string(i)},
         {"transform", {{"position", {i % 10, 0, i / 10}}}},
         {"components", eng::Json::array({{{"type", "BenchSpinner"}, {"speed", i}}})}});
  }
  return {{"name", "Stage"}, {"children", children}};
}

void BM_InstantiateTemplate1000(benchmark::State& state) {
  eng::Scene scene;
  auto tmpl = eng::Template::Parse(ManyObjects(1000).dump(), "bench");
  for (auto _ : state) {
    eng::GameObject* root = eng::Instantiate(scene, *tmpl);
    benchmark::DoNotOptimize(root);
    // Destruction stays out of the timing but has to happen, or the scene would grow by 1000
    // objects an iteration.
    state.PauseTiming();
    scene.DestroyImmediate(root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InstantiateTemplate1000)->Unit(benchmark::kMillisecond);

eng::Sequence Bob(eng::Transform& t) {
  for (;;) {
    // Shorter than the 1/60 s frame, so the wait has run out by the next frame.
    co_await eng::WaitSeconds{0.01f};
    t.Translate({0, 0.001f, 0});
  }
}

void BM_Frame1000ComponentsAnd1000Sequences(benchmark::State& state) {
  eng::Scene scene;
  // The root has no Spinner, so 1001 objects give the 1000 components and 1000 sequences.
  auto tmpl = eng::Template::Parse(ManyObjects(1001).dump(), "bench");
  eng::GameObject* root = eng::Instantiate(scene, *tmpl);
  for (eng::Transform* c : root->transform().children()) {
    auto* s = c->gameObject().GetComponent<Spinner>();
    s->StartSequence(Bob(c->gameObject().transform()));
  }
  scene.Frame(1.0f / 60);
  for (auto _ : state) scene.Frame(1.0f / 60);
  state.counters["sequences"] = static_cast<double>(scene.sequences().RunningCount());
}
BENCHMARK(BM_Frame1000ComponentsAnd1000Sequences)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
