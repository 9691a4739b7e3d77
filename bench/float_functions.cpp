// The engine's float functions against the C library's, per call, over the arguments
// the game and Bullet pass (angles of a turn or two, damping powers). In this program
// the C library's names answer with the engine's functions, so the C library's own are
// looked up past the program.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/FloatFunctions.h"

namespace {

template <class F>
F Library(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (!f) {
    std::fprintf(stderr, "no %s in the C library\n", name);
    std::exit(1);
  }
  return reinterpret_cast<F>(f);
}

using Unary = float (*)(float);
using Binary = float (*)(float, float);

const std::vector<float>& Angles() {
  static const std::vector<float> a = [] {
    std::vector<float> v(4096);
    for (size_t i = 0; i < v.size(); ++i) v[i] = -7.0f + 14.0f * static_cast<float>(i) / 4096;
    return v;
  }();
  return a;
}

void RunUnary(benchmark::State& state, Unary f) {
  const std::vector<float>& a = Angles();
  for (auto _ : state)
    for (float x : a) benchmark::DoNotOptimize(f(x));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}

void BM_EngineSin(benchmark::State& s) {
  RunUnary(s, eng::Sin);
}
void BM_LibrarySin(benchmark::State& s) {
  RunUnary(s, Library<Unary>("sinf"));
}
void BM_EngineAtan(benchmark::State& s) {
  RunUnary(s, eng::Atan);
}
void BM_LibraryAtan(benchmark::State& s) {
  RunUnary(s, Library<Unary>("atanf"));
}

void BM_EngineSinCos(benchmark::State& state) {
  const std::vector<float>& a = Angles();
  for (auto _ : state)
    for (float x : a) {
      float s = 0, c = 0;
      eng::SinCos(x, s, c);
      benchmark::DoNotOptimize(s + c);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}
void BM_LibrarySinCos(benchmark::State& state) {
  const auto f = Library<void (*)(float, float*, float*)>("sincosf");
  const std::vector<float>& a = Angles();
  for (auto _ : state)
    for (float x : a) {
      float s = 0, c = 0;
      f(x, &s, &c);
      benchmark::DoNotOptimize(s + c);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}

// (1 - damping) to the power of the step, as Bullet damps every awake body each step.
void RunPow(benchmark::State& state, Binary f) {
  const std::vector<float>& a = Angles();
  for (auto _ : state)
    for (float x : a) benchmark::DoNotOptimize(f(0.5f + x * 0.07f, 0.02f));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}
void BM_EnginePow(benchmark::State& s) {
  RunPow(s, eng::Pow);
}
void BM_LibraryPow(benchmark::State& s) {
  RunPow(s, Library<Binary>("powf"));
}

}  // namespace

BENCHMARK(BM_EngineSin);
BENCHMARK(BM_LibrarySin);
BENCHMARK(BM_EngineSinCos);
BENCHMARK(BM_LibrarySinCos);
BENCHMARK(BM_EngineAtan);
BENCHMARK(BM_LibraryAtan);
BENCHMARK(BM_EnginePow);
BENCHMARK(BM_LibraryPow);

BENCHMARK_MAIN();
