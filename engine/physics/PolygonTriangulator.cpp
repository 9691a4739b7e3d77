#include "engine/physics/PolygonTriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {

using Point = glm::dvec2;
using Ring = std::vector<uint32_t>;  // indices into the vertex list, in path order

// Turns closer to straight than this (as a sine) count as collinear.
constexpr double kStraightSine = 1e-7;

double Cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// True when the turn o -> a -> b is no turn at all (straight on or straight back).
bool Straight(const Point& o, const Point& a, const Point& b) {
  const double lengths = glm::length(a - o) * glm::length(b - a);
  return lengths == 0 || std::abs(Cross(o, a, b)) <= kStraightSine * lengths;
}

struct Geometry {
  std::vector<Point> points;
  double areaTolerance = 0;  // for inclusive point-in-triangle tests

  const Point& at(uint32_t i) const { return points[i]; }

  double SignedArea(const Ring& ring) const {
    double twice = 0;
    for (size_t i = 0; i < ring.size(); ++i)
      twice += Cross({0, 0}, at(ring[i]), at(ring[(i + 1) % ring.size()]));
    return twice * 0.5;
  }

  bool Inside(const Point& p, const Ring& ring) const {
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const Point& a = at(ring[i]);
      const Point& b = at(ring[j]);
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
        inside = !inside;
    }
    return inside;
  }

  bool InTriangle(const Point& a, const Point& b, const Point& c, const Point& p) const {
    const double t = -areaTolerance;
    return Cross(a, b, p) >= t && Cross(b, c, p) >= t && Cross(c, a, p) >= t;
  }
};

// Drops repeated points and points on a straight run; an outline that collapses
// below three points is dropped.
Ring CleanPath(const std::vector<Vec2>& path, Geometry& g) {
  std::vector<Point> pts;
  for (const Vec2& v : path) {
    const Point p(v.x, v.y);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (pts.empty() || pts.back() != p) pts.push_back(p);
  }
  while (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  bool changed = true;
  while (changed && pts.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
      const size_t n = pts.size();
      if (Straight(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n])) {
        pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
      }
    }
  }
  if (pts.size() < 3) return {};
  Ring ring;
  for (const Point& p : pts) {
    ring.push_back(static_cast<uint32_t>(g.points.size()));
    g.points.push_back(p);
  }
  return ring;
}

// Whether the direction from ring position k towards p lies inside the polygon's
// corner there; tells apart the two copies of a vertex that a bridge duplicated.
bool InCorner(const Ring& ring, size_t k, const Point& p, const Geometry& g) {
  const size_t n = ring.size();
  const Point& prev = g.at(ring[(k + n - 1) % n]);
  const Point& v = g.at(ring[k]);
  const Point& next = g.at(ring[(k + 1) % n]);
  const bool leftOfIn = Cross(prev, v, p) >= 0;
  const bool leftOfOut = Cross(v, next, p) >= 0;
  return Cross(prev, v, next) >= 0 ? leftOfIn && leftOfOut : leftOfIn || leftOfOut;
}

// Among the copies of the vertex at ring position k, the one that opens towards p.
size_t CornerFacing(const Ring& ring, size_t k, const Point& p, const Geometry& g) {
  for (size_t i = 0; i < ring.size(); ++i)
    if (ring[i] == ring[k] && InCorner(ring, i, p, g)) return i;
  return k;
}

// The outline position a hole point m can be joined to: cast a ray to +x, take
// the nearest outline vertex on it or the edge it meets, and prefer a reflex
// vertex that would block the view of that edge's far end.
size_t BridgeTarget(const Ring& ring, const Point& m, const Geometry& g) {
  const size_t n = ring.size();
  double best = std::numeric_limits<double>::infinity();
  size_t edge = n;
  size_t vertex = n;
  for (size_t i = 0; i < n; ++i) {
    const Point& a = g.at(ring[i]);
    const Point& b = g.at(ring[(i + 1) % n]);
    if (a.y == m.y && a.x >= m.x && a.x < best) {
      best = a.x;
      vertex = i;
      edge = n;
    }
    if ((a.y > m.y) == (b.y > m.y)) continue;
    const double x = a.x + (m.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (x >= m.x && x < best) {
      best = x;
      edge = i;
      vertex = n;
    }
  }
  if (vertex != n) return vertex;
  if (edge == n) {
    // The hole is not inside the outline: join it to the nearest point anyway.
    size_t nearest = 0;
    for (size_t i = 1; i < n; ++i)
      if (glm::length(g.at(ring[i]) - m) < glm::length(g.at(ring[nearest]) - m)) nearest = i;
    return nearest;
  }
  const Point hit(best, m.y);
  const size_t a = edge;
  const size_t b = (edge + 1) % n;
  if (hit == g.at(ring[a])) return a;
  if (hit == g.at(ring[b])) return b;
  size_t target = g.at(ring[a]).x > g.at(ring[b]).x ? a : b;
  const Point p = g.at(ring[target]);
  const bool ccw = Cross(m, hit, p) > 0;
  double bestCos = -2;
  double bestDist = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < n; ++i) {
    const Point& r = g.at(ring[i]);
    if (r == p || r.x < m.x) continue;
    const bool reflex = Cross(g.at(ring[(i + n - 1) % n]), r, g.at(ring[(i + 1) % n])) <= 0;
    const bool inside = ccw ? g.InTriangle(m, hit, p, r) : g.InTriangle(m, p, hit, r);
    if (!reflex || !inside) continue;
    const double d = glm::length(r - m);
    const double c = d > 0 ? (r.x - m.x) / d : 1;
    if (c > bestCos || (c == bestCos && d < bestDist)) {
      bestCos = c;
      bestDist = d;
      target = i;
    }
  }
  return target;
}

// Joins a hole (wound clockwise) into an outline (counter-clockwise) through the
// hole's rightmost point, so one ear-clipping pass covers the ring between them.
void Bridge(Ring& ring, const Ring& hole, const Geometry& g) {
  size_t mi = 0;
  for (size_t i = 1; i < hole.size(); ++i)
    if (g.at(hole[i]).x > g.at(hole[mi]).x) mi = i;
  const Point m = g.at(hole[mi]);
  const size_t pi = CornerFacing(ring, BridgeTarget(ring, m, g), m, g);
  Ring joined(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(pi) + 1);
  for (size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(mi + k) % hole.size()]);
  joined.push_back(ring[pi]);
  joined.insert(joined.end(), ring.begin() + static_cast<std::ptrdiff_t>(pi) + 1, ring.end());
  ring.swap(joined);
}

class EarClipper {
 public:
  EarClipper(const Ring& ring, const Geometry& g) : ring_(ring), g_(g) {
    const size_t n = ring.size();
    prev_.resize(n);
    next_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      prev_[i] = (i + n - 1) % n;
      next_[i] = (i + 1) % n;
    }
    remaining_ = n;
  }

  void Run(std::vector<uint32_t>& out) {
    size_t i = 0;
    size_t stalled = 0;
    while (remaining_ > 3) {
      const size_t a = prev_[i];
      const size_t c = next_[i];
      if (Straight(P(a), P(i), P(c))) {
        i = Remove(i);  // no area lost
        stalled = 0;
      } else if (IsEar(i)) {
        Emit(a, i, c, out);
        i = Remove(i);
        stalled = 0;
      } else if (++stalled > remaining_) {
        // No clean ear (self-touching input): take a convex corner to finish.
        i = ForceClip(i, out);
        stalled = 0;
      } else {
        i = c;
      }
    }
    if (remaining_ == 3 && !Straight(P(prev_[i]), P(i), P(next_[i])))
      Emit(prev_[i], i, next_[i], out);
  }

 private:
  const Point& P(size_t i) const { return g_.at(ring_[i]); }

  bool Convex(size_t i) const { return Cross(P(prev_[i]), P(i), P(next_[i])) > 0; }

  bool IsEar(size_t i) const {
    if (!Convex(i)) return false;
    const size_t a = prev_[i];
    const size_t c = next_[i];
    for (size_t j = next_[c]; j != a; j = next_[j]) {
      if (ring_[j] == ring_[a] || ring_[j] == ring_[i] || ring_[j] == ring_[c]) continue;
      if (P(j) == P(a) || P(j) == P(i) || P(j) == P(c)) continue;
      if (Convex(j)) continue;  // only a reflex corner can poke into an ear
      if (g_.InTriangle(P(a), P(i), P(c), P(j))) return false;
    }
    return true;
  }

  size_t ForceClip(size_t from, std::vector<uint32_t>& out) {
    size_t i = from;
    for (size_t k = 0; k < remaining_; ++k, i = next_[i]) {
      if (!Convex(i)) continue;
      Emit(prev_[i], i, next_[i], out);
      return Remove(i);
    }
    return Remove(from);  // nothing convex is left: the rest has no area
  }

  void Emit(size_t a, size_t b, size_t c, std::vector<uint32_t>& out) const {
    out.insert(out.end(), {ring_[a], ring_[b], ring_[c]});
  }

  size_t Remove(size_t i) {
    next_[prev_[i]] = next_[i];
    prev_[next_[i]] = prev_[i];
    --remaining_;
    return next_[i];
  }

  const Ring& ring_;
  const Geometry& g_;
  std::vector<size_t> prev_, next_;
  size_t remaining_ = 0;
};

double Extent(const std::vector<std::vector<Vec2>>& paths) {
  Vec2 lo(std::numeric_limits<float>::max());
  Vec2 hi(std::numeric_limits<float>::lowest());
  for (const auto& path : paths)
    for (const Vec2& p : path) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  return hi.x >= lo.x ? std::max<double>(hi.x - lo.x, hi.y - lo.y) : 0.0;
}

}  // namespace

PolygonTriangulator::Result PolygonTriangulator::Triangulate(
    const std::vector<std::vector<Vec2>>& paths) {
  Geometry g;
  const double extent = Extent(paths);
  g.areaTolerance = 1e-12 * extent * extent;
  std::vector<Ring> rings;
  for (const auto& path : paths)
    if (Ring r = CleanPath(path, g); !r.empty()) rings.push_back(std::move(r));

  // Nesting depth decides the role: even depth is solid, odd depth a hole in the
  // smallest solid outline around it.
  const size_t count = rings.size();
  std::vector<int> depth(count, 0);
  std::vector<double> area(count);
  for (size_t i = 0; i < count; ++i) area[i] = g.SignedArea(rings[i]);
  for (size_t i = 0; i < count; ++i)
    for (size_t j = 0; j < count; ++j)
      if (i != j && g.Inside(g.at(rings[i][0]), rings[j])) ++depth[i];

  std::vector<std::vector<size_t>> holesOf(count);
  for (size_t i = 0; i < count; ++i) {
    if (depth[i] % 2 == 0) continue;
    size_t parent = count;
    for (size_t j = 0; j < count; ++j)
      if (depth[j] == depth[i] - 1 && g.Inside(g.at(rings[i][0]), rings[j]) &&
          (parent == count || std::abs(area[j]) < std::abs(area[parent])))
        parent = j;
    if (parent != count) holesOf[parent].push_back(i);
  }

  Result result;
  for (size_t i = 0; i < count; ++i) {
    if (depth[i] % 2 != 0) continue;
    Ring outline = rings[i];
    if (area[i] < 0) std::reverse(outline.begin(), outline.end());
    std::vector<Ring> holes;
    for (size_t h : holesOf[i]) {
      holes.push_back(rings[h]);
      if (area[h] > 0) std::reverse(holes.back().begin(), holes.back().end());
    }
    auto rightmost = [&](const Ring& r) {
      double x = -std::numeric_limits<double>::infinity();
      for (uint32_t v : r) x = std::max(x, g.at(v).x);
      return x;
    };
    std::sort(holes.begin(), holes.end(),
              [&](const Ring& x, const Ring& y) { return rightmost(x) > rightmost(y); });
    for (const Ring& hole : holes) Bridge(outline, hole, g);
    EarClipper(outline, g).Run(result.indices);
  }
  result.vertices.reserve(g.points.size());
  for (const Point& p : g.points)
    result.vertices.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
  return result;
}

Mesh PolygonTriangulator::BuildFlatMesh(const std::vector<std::vector<Vec2>>& paths) {
  const Result flat = Triangulate(paths);
  Mesh mesh;
  mesh.positions.reserve(flat.vertices.size());
  for (const Vec2& v : flat.vertices) {
    mesh.positions.emplace_back(v.x, 0.0f, v.y);
    mesh.normals.push_back(kUp);
    mesh.uvs.push_back(v);
  }
  // Seen from above the plane keeps its orientation; turned so the triangles read
  // clockwise from above, the front-face order.
  mesh.indices.reserve(flat.indices.size());
  for (size_t t = 0; t + 2 < flat.indices.size(); t += 3)
    mesh.indices.insert(mesh.indices.end(),
                        {flat.indices[t], flat.indices[t + 2], flat.indices[t + 1]});
  mesh.RecalculateBounds();
  return mesh;
}

}  // namespace eng
