#include "engine/render/gl/OverlayFill.h"

#include <algorithm>
#include <cmath>

namespace eng::gl {

namespace {

// A point on the square's edge in the direction `degrees`, measured clockwise from
// straight up, in the square from -1 to 1.
Vec2 EdgePoint(float degrees) {
  const float r = glm::radians(degrees);
  const Vec2 d{std::sin(r), std::cos(r)};
  return d / std::max(std::abs(d.x), std::abs(d.y));
}

Vec2 ToUnit(Vec2 p) {
  return (p + Vec2{1, 1}) * 0.5f;
}

}  // namespace

std::vector<Vec2> FillPolygon(Image::FillMethod method, int origin, bool clockwise, float amount) {
  const float a = std::isnan(amount) ? 0.0f : Clamp01(amount);
  if (a <= 0) return {};
  switch (method) {
    case Image::FillMethod::Horizontal: {
      const float lo = origin == 1 ? 1 - a : 0, hi = origin == 1 ? 1 : a;
      return {{lo, 0}, {lo, 1}, {hi, 1}, {hi, 0}};
    }
    case Image::FillMethod::Vertical: {
      const float lo = origin == 1 ? 1 - a : 0, hi = origin == 1 ? 1 : a;
      return {{0, lo}, {0, hi}, {1, hi}, {1, lo}};
    }
    case Image::FillMethod::Radial:
      break;
  }
  // The sweep runs from the origin's direction; counter-clockwise mirrors it.
  const float start = static_cast<float>(((origin % 4) + 4) % 4) * 90.0f;
  const float sweep = a * 360.0f;
  const float sign = clockwise ? 1.0f : -1.0f;
  std::vector<Vec2> out{{0.5f, 0.5f}, ToUnit(EdgePoint(start))};
  // The square's corners lie at 45 degrees past each edge middle.
  for (float corner = 45; corner < 360; corner += 90) {
    float along = std::fmod(sign * (corner - start) + 720.0f, 360.0f);
    if (along > 0 && along < sweep) out.push_back({along, 0});
  }
  std::sort(out.begin() + 2, out.end(), [](Vec2 p, Vec2 q) { return p.x < q.x; });
  for (auto it = out.begin() + 2; it != out.end(); ++it)
    *it = ToUnit(EdgePoint(start + sign * it->x));
  out.push_back(ToUnit(EdgePoint(start + sign * sweep)));
  return out;
}

}  // namespace eng::gl
