#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/gl/OverlayFill.h"

namespace {

using eng::Image;
using eng::Vec2;
using eng::gl::FillPolygon;

// Area of a fan around its first point.
float Area(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    const Vec2 u = p[i] - p[0], v = p[i + 1] - p[0];
    a += std::abs(u.x * v.y - u.y * v.x) * 0.5f;
  }
  return a;
}

bool Covers(const std::vector<Vec2>& p, Vec2 q) {
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    const Vec2 a = p[0], b = p[i], c = p[i + 1];
    auto side = [](Vec2 o, Vec2 s, Vec2 t) {
      return (s.x - o.x) * (t.y - o.y) - (s.y - o.y) * (t.x - o.x);
    };
    const float d1 = side(a, b, q), d2 = side(b, c, q), d3 = side(c, a, q);
    const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    if (!(neg && pos)) return true;
  }
  return false;
}

TEST(OverlayFillTest, TheShownPartHasTheFillAmountsShareAndStartsAtTheOrigin) {
  struct Case {
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    Vec2 shown, hidden;
  };
  using M = Image::FillMethod;
  const Case cases[] = {
      {M::Horizontal, 0, true, 0.3f, {0.1f, 0.5f}, {0.5f, 0.5f}},
      {M::Horizontal, 1, true, 0.3f, {0.9f, 0.5f}, {0.5f, 0.5f}},
      {M::Vertical, 0, true, 0.6f, {0.5f, 0.5f}, {0.5f, 0.7f}},
      {M::Vertical, 1, true, 0.25f, {0.5f, 0.9f}, {0.5f, 0.5f}},
      // A clock hand from the top sweeping a quarter: the top-right quarter.
      {M::Radial, 0, true, 0.25f, {0.75f, 0.75f}, {0.25f, 0.75f}},
      {M::Radial, 0, false, 0.25f, {0.25f, 0.75f}, {0.75f, 0.75f}},
      {M::Radial, 1, true, 0.25f, {0.75f, 0.25f}, {0.75f, 0.75f}},
      // Past half way the shape is no longer convex; the fan still covers it. (The
      // sweep is by angle, so the area equals the amount at whole eighths of a turn.)
      {M::Radial, 0, true, 0.75f, {0.25f, 0.25f}, {0.25f, 0.75f}},
      {M::Radial, 2, true, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
  };
  for (const Case& c : cases) {
    const auto p = FillPolygon(c.method, c.origin, c.clockwise, c.amount);
    SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " origin "
                                    << c.origin << " amount " << c.amount);
    EXPECT_NEAR(Area(p), c.amount, 1e-4f);
    EXPECT_TRUE(Covers(p, c.shown));
    EXPECT_FALSE(Covers(p, c.hidden));
  }
}

TEST(OverlayFillTest, EmptyAndFullFillsAndBadAmounts) {
  for (auto m :
       {Image::FillMethod::Horizontal, Image::FillMethod::Vertical, Image::FillMethod::Radial}) {
    EXPECT_TRUE(FillPolygon(m, 0, true, 0).empty());
    EXPECT_TRUE(FillPolygon(m, 0, true, NAN).empty());
    EXPECT_NEAR(Area(FillPolygon(m, 0, true, 1)), 1.0f, 1e-4f);
    EXPECT_NEAR(Area(FillPolygon(m, 3, false, 7)), 1.0f, 1e-4f);
  }
}

}  // namespace
