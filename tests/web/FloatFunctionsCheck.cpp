// Measures the engine's float functions against the C library of the toolchain that
// built this program, and against its long double functions as the near-exact value,
// over a fixed set of inputs. Prints one JSON object a line per function and range,
// with a digest of every result, so that the desktop's and the browser's builds of this
// program can be compared: the digests must match, whatever the two C libraries say.
//
// Linked with no other engine code: the C library's float names are its own here.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/core/FloatFunctions.h"

namespace {

uint32_t Bits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Floats in order as integers, so that their difference counts the floats between.
int64_t Ordinal(float f) {
  const int64_t magnitude = Bits(f) & 0x7fffffffu;
  return std::signbit(f) ? -magnitude : magnitude;
}

bool SameValue(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b);
}

double UlpsApart(float a, float b) {
  if (SameValue(a, b)) return 0;
  if (std::isnan(a) || std::isnan(b)) return INFINITY;
  return static_cast<double>(std::llabs(Ordinal(a) - Ordinal(b)));
}

// The distance from the near-exact value in units of the float spacing there.
double UlpsFromExact(float got, long double exact) {
  const float rounded = static_cast<float>(exact);
  if (std::isnan(got) || std::isinf(got) || std::isnan(rounded) || std::isinf(rounded))
    return SameValue(got, rounded) ? 0 : INFINITY;
  int e = 0;
  std::frexp(rounded == 0 ? 0x1p-149f : rounded, &e);
  const long double ulp = std::ldexp(1.0L, e - 24 < -149 ? -149 : e - 24);
  return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / ulp);
}

struct Stats {
  double worstLibrary = 0;
  double worstExact = 0;
  uint64_t digest = 1469598103934665603ull;
  void Add(float ours, float library, long double exact) {
    worstLibrary = std::fmax(worstLibrary, UlpsApart(ours, library));
    worstExact = std::fmax(worstExact, UlpsFromExact(ours, exact));
    digest = (digest ^ Bits(ours)) * 1099511628211ull;
  }
  void Print(const char* name, double lo, double hi) const {
    std::printf(
        "{\"function\": \"%s\", \"from\": %.9g, \"to\": %.9g, \"ulpsFromLibrary\": %.0f, "
        "\"ulpsFromExact\": %.6f, \"digest\": \"%016" PRIx64 "\"}\n",
        name, lo, hi, worstLibrary, worstExact, digest);
  }
};

// Inputs spread evenly over [lo, hi], then every float pattern the generator gives that
// falls in the range; the generator's raw output is the same on every standard library.
template <class Each>
void Sample(double lo, double hi, int count, Each each) {
  std::mt19937 bits(20260104);
  for (int i = 0; i < count; ++i) {
    const double u = static_cast<double>(bits()) * 0x1p-32;
    each(static_cast<float>(lo + (hi - lo) * u));
    uint32_t raw = bits();
    float x = 0;
    std::memcpy(&x, &raw, sizeof x);
    if (x >= lo && x <= hi) each(x);
  }
}

template <class Ours, class Library, class Exact>
void Check(const char* name, double lo, double hi, Ours ours, Library library, Exact exact) {
  Stats s;
  Sample(lo, hi, 40000, [&](float x) { s.Add(ours(x), library(x), exact(x)); });
  s.Print(name, lo, hi);
}

// The floats nearest to multiples of pi/2 leave the smallest remainders, where a
// reduction that keeps too few bits of pi shows.
void CheckNearQuadrants() {
  Stats s;
  for (int64_t k = 1; k < 4000000; k = k * 9 / 8 + 1) {
    const float x = static_cast<float>(static_cast<long double>(k) * 1.57079632679489661923L);
    for (const float y : {x, std::nextafter(x, 0.0f), std::nextafter(x, INFINITY)}) {
      s.Add(eng::Sin(y), std::sin(y), sinl(y));
      s.Add(eng::Cos(y), std::cos(y), cosl(y));
    }
  }
  s.Print("sin cos near k pi/2", 0, 4000000 * 1.5707963);
}

void CheckAtan2() {
  Stats s;
  Sample(-10, 10, 20000, [&](float y) {
    for (const float x : {y * 0.5f - 3, -y, 1.0f / (y == 0 ? 1.0f : y), -0.0f})
      s.Add(eng::Atan2(y, x), std::atan2(y, x), atan2l(y, x));
  });
  s.Print("atan2", -10, 10);
}

void CheckPow() {
  Stats s;
  for (const float base : {0.02f, 0.5f, 0.98f, 1.0001f, 1.3f, 2.0f, 7.5f, 1e4f}) {
    const double limit = 120 / std::fabs(std::log2(static_cast<double>(base)));
    Sample(-limit, limit, 5000, [&](float y) {
      s.Add(eng::Pow(base, y), std::pow(base, y), powl(base, y));
      s.Add(eng::Pow(-base, std::nearbyint(y)), std::pow(-base, std::nearbyint(y)),
            powl(-base, std::nearbyint(y)));
    });
  }
  s.Print("pow", -1e6, 1e6);
}

}  // namespace

int main() {
  for (const double r : {1.0, 100.0, 1e6, 3e38}) {
    Check("sin", -r, r, eng::Sin, sinf, [](float x) { return sinl(x); });
    Check("cos", -r, r, eng::Cos, cosf, [](float x) { return cosl(x); });
    Check("tan", -r, r, eng::Tan, tanf, [](float x) { return tanl(x); });
  }
  CheckNearQuadrants();
  Check("asin", -1, 1, eng::Asin, asinf, [](float x) { return asinl(x); });
  Check("acos", -1, 1, eng::Acos, acosf, [](float x) { return acosl(x); });
  Check("atan", -1e7, 1e7, eng::Atan, atanf, [](float x) { return atanl(x); });
  CheckAtan2();
  Check("exp", -104, 89, eng::Exp, expf, [](float x) { return expl(x); });
  Check("exp2", -150, 128, eng::Exp2, exp2f, [](float x) { return exp2l(x); });
  Check("log", 0, 3.4e38, eng::Log, logf, [](float x) { return logl(x); });
  Check("log2", 0, 3.4e38, eng::Log2, log2f, [](float x) { return log2l(x); });
  CheckPow();
  return 0;
}
