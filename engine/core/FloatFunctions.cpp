#include "engine/core/FloatFunctions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace eng {

namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPiOver2 = 0x1.921fb54442d18p+0;
constexpr double kPiOver4 = 0x1.921fb54442d18p-1;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
// ln 2 split so that k * kLn2Hi is exact for every k the float range needs.
constexpr double kLn2Hi = 0x1.62e42p-1;
constexpr double kLn2Lo = 0x1.fdf473de6af28p-22;

// The coefficients of each series, worked out by the compiler with exactly rounded
// division, so every build has the same bits. Each series is cut where its next term,
// over the range its kernel is given, is below 2^-45 of the value: two million
// times finer than a float's last place.
template <int N>
struct Coefficients {
  double c[N];
};

// 1, -1/3!, 1/5!, ...
constexpr auto kSin = [] {
  Coefficients<7> s{};
  s.c[0] = 1;
  for (int k = 1; k < 7; ++k) s.c[k] = -s.c[k - 1] / ((2.0 * k) * (2.0 * k + 1));
  return s;
}();
// 1, -1/2!, 1/4!, ...
constexpr auto kCos = [] {
  Coefficients<8> s{};
  s.c[0] = 1;
  for (int k = 1; k < 8; ++k) s.c[k] = -s.c[k - 1] / ((2.0 * k - 1) * (2.0 * k));
  return s;
}();
// 1/n!
constexpr auto kExp = [] {
  Coefficients<12> s{};
  s.c[0] = 1;
  for (int n = 1; n < 12; ++n) s.c[n] = s.c[n - 1] / n;
  return s;
}();
// 1/(2k+1), the series of atanh; with alternating signs, of atan.
constexpr auto kAtanh = [] {
  Coefficients<9> s{};
  for (int k = 0; k < 9; ++k) s.c[k] = 1.0 / (2 * k + 1);
  return s;
}();
constexpr auto kAtan = [] {
  Coefficients<13> s{};
  for (int k = 0; k < 13; ++k) s.c[k] = (k % 2 ? -1.0 : 1.0) / (2 * k + 1);
  return s;
}();

// sin r for |r| up to a little over pi/4.
double SinKernel(double r) {
  if (r == 0) return r;  // -0 stays -0
  const double z = r * r;
  double p = kSin.c[6];
  for (int k = 5; k >= 1; --k) p = p * z + kSin.c[k];
  return r + r * z * p;
}

double CosKernel(double r) {
  const double z = r * r;
  double p = kCos.c[7];
  for (int k = 6; k >= 1; --k) p = p * z + kCos.c[k];
  return 1 + z * p;
}

// e^r for |r| up to ln 2 / 2.
double ExpKernel(double r) {
  double p = kExp.c[11];
  for (int n = 10; n >= 0; --n) p = p * r + kExp.c[n];
  return p;
}

// atan u for 0 <= u <= tan(pi/16).
double AtanKernel(double u) {
  const double w = u * u;
  double p = kAtan.c[12];
  for (int k = 11; k >= 0; --k) p = p * w + kAtan.c[k];
  return u * p;
}

// atan t for t >= 0 (infinity included). Two halvings of the angle,
// atan t = 2 atan(t / (1 + sqrt(1 + t^2))), bring t within the kernel's range.
double AtanPositive(double t) {
  const bool inverted = t > 1;
  if (inverted) t = 1 / t;
  for (int i = 0; i < 2; ++i) t = t / (1 + std::sqrt(1 + t * t));
  const double a = 4 * AtanKernel(t);
  return inverted ? kPiOver2 - a : a;
}

// 2^k, for any k a normal double holds.
double TwoTo(int k) {
  const uint64_t bits = static_cast<uint64_t>(k + 1023) << 52;
  double d = 0;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The nearest integer, ties to even, for |x| below 2^51: past 1.5 * 2^52 a double holds
// no fraction, so the sum is rounded to a whole number. Exact, like std::nearbyint,
// which is a library call on processors without a rounding instruction.
double NearestInteger(double x) {
  constexpr double kShift = 0x1.8p52;
  return (x + kShift) - kShift;
}

// e^x, and 2^x, as doubles; beyond these limits every float result is infinite or zero.
double ExpDouble(double x) {
  if (x > 100) return std::numeric_limits<double>::infinity();
  if (x < -120) return 0;
  const double k = NearestInteger(x * kInvLn2);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;
  return ExpKernel(r) * TwoTo(static_cast<int>(k));
}

double Exp2Double(double x) {
  if (x > 150) return std::numeric_limits<double>::infinity();
  if (x < -170) return 0;
  const double k = NearestInteger(x);
  return ExpKernel((x - k) * kLn2) * TwoTo(static_cast<int>(k));
}

// For a float x > 0, finite: x = m 2^e with sqrt(1/2) <= m < sqrt(2), and ln m. As a
// double, every float is normal, so its fields give m and e directly.
struct LogParts {
  int e;
  double lnM;
};
LogParts LogOf(double x) {
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  int e = static_cast<int>(bits >> 52) - 1023;
  bits = (bits & 0xfffffffffffffull) | (uint64_t{1023} << 52);
  double m = 0;
  std::memcpy(&m, &bits, sizeof m);  // 1 <= m < 2
  if (m >= 0x1.6a09e667f3bcdp+0) {
    m *= 0.5;
    ++e;
  }
  // ln m = 2 atanh s, with |s| <= 0.172.
  const double s = (m - 1) / (m + 1);
  const double w = s * s;
  double p = kAtanh.c[8];
  for (int k = 7; k >= 0; --k) p = p * w + kAtanh.c[k];
  return {e, 2 * s * p};
}

// The bits of 2/pi after the binary point, behind one word of zeros so that a window
// may start before the point.
constexpr uint32_t kTwoOverPi[] = {0x00000000, 0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
                                   0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A};

// 32 bits of 2/pi starting at bit s (bit 1 is the first after the point).
uint32_t TwoOverPiBits(int s) {
  const int i = s + 31;
  const uint64_t pair = (uint64_t{kTwoOverPi[i / 32]} << 32) | kTwoOverPi[i / 32 + 1];
  return static_cast<uint32_t>(pair >> (32 - i % 32));
}

struct Reduced {
  int quadrant;  // 0 to 3
  double r;      // x - quadrant pi/2 (mod 2 pi), |r| <= pi/4
};

// Reduces a finite float by pi/2 with 2/pi to as many bits as the float's size needs, so
// the remainder keeps its precision even for x next to a multiple of pi/2 or far beyond
// any angle a game turns through. x = m 2^E with m an integer below 2^24; the bits of
// 2/pi worth 2^2 or more against x give whole turns and are skipped, and 96 bits from
// there hold the quadrant and the remainder to far more than a double's precision.
Reduced ReduceQuadrants(float x) {
  if (std::fabs(static_cast<double>(x)) <= kPiOver4) return {0, x};
  uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const uint64_t m = (bits & 0x7fffffu) | 0x800000u;  // |x| > pi/4 is never subnormal
  const int e = static_cast<int>((bits >> 23) & 0xffu) - 150;
  const uint64_t low = m * TwoOverPiBits(e + 63);
  const uint64_t mid = m * TwoOverPiBits(e + 31) + (low >> 32);
  const uint64_t high = m * TwoOverPiBits(e - 1) + (mid >> 32);
  // m times the window is worth 2^94 per quadrant: bits 94 and 95 are the quadrant, the
  // 94 bits below them the fraction of one.
  const uint64_t top = (high << 32) | (mid & 0xffffffffu);
  const uint64_t fraction = top << 2;
  int quadrant = static_cast<int>(top >> 62) + static_cast<int>(fraction >> 63);
  // Read as signed, the fraction is the distance to the nearest quadrant, -1/2 to 1/2.
  const double turns = static_cast<double>(static_cast<int64_t>(fraction)) * 0x1p-64 +
                       static_cast<double>(low & 0xffffffffu) * 0x1p-94;
  double r = turns * kPiOver2;
  if (bits >> 31) {
    r = -r;
    quadrant = -quadrant;
  }
  return {quadrant & 3, r};
}

bool IsInteger(float y) {
  return std::nearbyint(y) == y;
}

// Only meaningful for an integer y.
bool IsOdd(float y) {
  return std::fabs(y) < 0x1p24f && static_cast<int64_t>(y) % 2 != 0;
}

float Infinity() {
  return std::numeric_limits<float>::infinity();
}

float NaN() {
  return std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

void SinCos(float x, float& sine, float& cosine) {
  if (!std::isfinite(x)) {
    sine = cosine = x - x;
    return;
  }
  const Reduced q = ReduceQuadrants(x);
  const double s = SinKernel(q.r), c = CosKernel(q.r);
  const double table[4][2] = {{s, c}, {c, -s}, {-s, -c}, {-c, s}};
  sine = static_cast<float>(table[q.quadrant][0]);
  cosine = static_cast<float>(table[q.quadrant][1]);
}

float Sin(float x) {
  if (!std::isfinite(x)) return x - x;
  const Reduced q = ReduceQuadrants(x);
  const double v = q.quadrant % 2 ? CosKernel(q.r) : SinKernel(q.r);
  return static_cast<float>(q.quadrant >= 2 ? -v : v);
}

float Cos(float x) {
  if (!std::isfinite(x)) return x - x;
  const Reduced q = ReduceQuadrants(x);
  const double v = q.quadrant % 2 ? SinKernel(q.r) : CosKernel(q.r);
  return static_cast<float>(q.quadrant == 1 || q.quadrant == 2 ? -v : v);
}

float Tan(float x) {
  if (!std::isfinite(x)) return x - x;
  const Reduced q = ReduceQuadrants(x);
  const double s = SinKernel(q.r), c = CosKernel(q.r);
  return static_cast<float>(q.quadrant % 2 ? -c / s : s / c);
}

float Atan(float x) {
  if (std::isnan(x)) return x;
  const double a = AtanPositive(std::fabs(static_cast<double>(x)));
  return static_cast<float>(std::signbit(x) ? -a : a);
}

float Atan2(float y, float x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const double ay = std::fabs(static_cast<double>(y)), ax = std::fabs(static_cast<double>(x));
  double a;
  if (std::isinf(ay) && std::isinf(ax))
    a = kPiOver4;
  else if (ay == 0 || std::isinf(ax))
    a = 0;
  else if (ax == 0 || std::isinf(ay))
    a = kPiOver2;
  else
    a = AtanPositive(ay / ax);
  if (std::signbit(x)) a = kPi - a;
  return static_cast<float>(std::signbit(y) ? -a : a);
}

float Asin(float x) {
  const double ax = std::fabs(static_cast<double>(x));
  if (!(ax <= 1)) return NaN();
  // (1 - a)(1 + a) is exact for a float a, however close to 1.
  const double a = AtanPositive(ax / std::sqrt((1 - ax) * (1 + ax)));
  return static_cast<float>(std::signbit(x) ? -a : a);
}

float Acos(float x) {
  const double d = x;
  if (!(std::fabs(d) <= 1)) return NaN();
  const double a = AtanPositive(std::sqrt((1 - d) * (1 + d)) / std::fabs(d));
  return static_cast<float>(d < 0 ? kPi - a : a);
}

float Exp(float x) {
  if (std::isnan(x)) return x;
  return static_cast<float>(ExpDouble(x));
}

float Exp2(float x) {
  if (std::isnan(x)) return x;
  return static_cast<float>(Exp2Double(x));
}

float Log(float x) {
  if (std::isnan(x) || x == Infinity()) return x;
  if (x == 0) return -Infinity();
  if (x < 0) return NaN();
  const LogParts p = LogOf(x);
  return static_cast<float>(p.e * kLn2 + p.lnM);
}

float Log2(float x) {
  if (std::isnan(x) || x == Infinity()) return x;
  if (x == 0) return -Infinity();
  if (x < 0) return NaN();
  const LogParts p = LogOf(x);
  return static_cast<float>(p.e + p.lnM * kInvLn2);
}

float Pow(float x, float y) {
  if (y == 0 || x == 1) return 1;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  // Compilers turn these into a product, the value and a quotient; the same answers here
  // keep a call the compiler left alone from differing with one it rewrote.
  if (y == 2) return x * x;
  if (y == 1) return x;
  if (y == -1) return 1 / x;
  const float ax = std::fabs(x);
  if (std::isinf(y)) {
    if (ax == 1) return 1;
    return (ax > 1) == (y > 0) ? Infinity() : 0.0f;
  }
  const bool integer = IsInteger(y);
  const bool negate = std::signbit(x) && integer && IsOdd(y);
  if (std::signbit(x) && !integer && x != 0 && !std::isinf(x)) return NaN();
  float magnitude;
  if (ax == 0)
    magnitude = y < 0 ? Infinity() : 0.0f;
  else if (std::isinf(ax))
    magnitude = y < 0 ? 0.0f : Infinity();
  else {
    // y log2|x| = y e + y log2 m: the first product is exact, so only the small part
    // carries a rounding into the exponent.
    const LogParts p = LogOf(ax);
    const double yd = y;
    magnitude = static_cast<float>(Exp2Double(yd * p.e + yd * (p.lnM * kInvLn2)));
  }
  return negate ? -magnitude : magnitude;
}

}  // namespace eng
