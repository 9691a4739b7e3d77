/*
 * Follows a ground outline with cut-outs from 2D paths to triangles, then to a flat mesh and a
 * collider that boxes can fall through. Shapes and GridHoles supply outlines whose solid area and
 * sample points are known, and the first test checks the triangulation against them. CutOutScene
 * takes the shared square outline through PolygonCollider2D into a MeshCollider, where the height
 * of a box after some simulated time shows whether the opening is open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "CutOutGround.h"
#include "PhysicsScene.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/PolygonTriangulator.h"

namespace physics_test {
namespace {

using eng::PolygonTriangulator;
using eng::Vec2;
using Paths = std::vector<std::vector<Vec2>>;

// Twice the signed area of triangle a, b, c: positive when it runs counter-clockwise, zero when
// the points lie on one line. For (0,0), (1,0), (0,1) it is 1. The sign also tells on which side
// of the line from a to b the point c lies.
float Cross(const Vec2& a, const Vec2& b, const Vec2& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

struct ShapeCase {
  const char* name;
  Paths paths;
  float area;               // solid area: outlines less their cut-outs
  std::vector<Vec2> open;   // points that must stay uncovered
  std::vector<Vec2> solid;  // points that must be covered
};

Paths Reversed(Paths p) {
  for (auto& path : p) std::reverse(path.begin(), path.end());
  return p;
}

// The expected areas are worked out by hand: 100 - 4 = 96 with the square hole, 100 - 2 * 4 = 92
// with two holes, and 4 + 3 = 7 for the L shape. The open and solid points sit close to the edges
// in places, so that a slightly misplaced triangle shows up.
std::vector<ShapeCase> Shapes() {
  const Paths cut = SquareWithSquareHole();
  Paths sameWinding = cut;
  // The shared hole runs opposite to its outline, so reversing it makes both run the same way. It
  // must still be cut out.
  std::reverse(sameWinding[1].begin(), sameWinding[1].end());
  // Collinear points on every side, and a repeated point.
  Paths collinear = {{{-5, -5}, {0, -5}, {5, -5}, {5, 0}, {5, 0}, {5, 5}, {-5, 5}, {-5, 0}},
                     {{-1, -1}, {0, -1}, {1, -1}, {1, 1}, {-1, 1}}};
  Paths twoHoles = {
      cut[0], {{-4, -1}, {-4, 1}, {-2, 1}, {-2, -1}}, {{2, -1}, {2, 1}, {4, 1}, {4, -1}}};
  Paths octagonHole = {cut[0], {}};
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f / 4.0f;
    octagonHole[1].push_back({1.5f * std::cos(a), 1.5f * std::sin(a)});
  }
  // A regular octagon with corners at distance R from its centre has area 2 * sqrt(2) * R * R,
  // about 6.36 for R = 1.5.
  const float octagon = 2.0f * std::sqrt(2.0f) * 1.5f * 1.5f;
  Paths lShape = {{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}};
  return {
      {"square", {cut[0]}, 100, {}, {{0, 0}, {4.9f, 4.9f}}},
      {"square with hole", cut, 96, {{0, 0}, {0.9f, -0.9f}}, {{3, 3}, {-1.1f, 0}, {0, 4.9f}}},
      {"clockwise outline", Reversed(cut), 96, {{0, 0}}, {{3, 3}}},
      {"hole wound like the outline", sameWinding, 96, {{0, 0}}, {{3, 3}}},
      {"collinear and repeated points", collinear, 96, {{0, 0}, {0.5f, -0.9f}}, {{3, 3}, {0, 4}}},
      {"two holes", twoHoles, 92, {{-3, 0}, {3, 0}}, {{0, 0}, {0, 3}}},
      {"octagonal hole", octagonHole, 100 - octagon, {{0, 0}, {1.3f, 0}}, {{1.6f, 0}, {4, 4}}},
      {"concave outline", lShape, 7, {{2, 2}}, {{0.5f, 3.5f}, {3.5f, 0.5f}}},
  };
}

// Grid-aligned square holes share x and y values with each other, which puts the
// bridging rays exactly through vertices and along edges.
std::vector<ShapeCase> GridHoles() {
  std::vector<ShapeCase> out;
  // The fixed seed repeats the same layouts from run to run, so a failure can be reproduced.
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    ShapeCase c{"grid holes", {{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}}, 400, {}, {}};
    std::vector<int> cells(16);
    std::iota(cells.begin(), cells.end(), 0);
    // Taking the first few entries of a shuffled list gives each hole a cell of its own, so holes
    // cannot overlap.
    std::shuffle(cells.begin(), cells.end(), rng);
    const int holes = 1 + round % 6;
    for (int h = 0; h < holes; ++h) {
      // Cell 6 is column 2, row 1, so its hole starts at x = -8 + 8 = 0 and y = -8 + 4 = -4.
      // Starts are 4 apart and holes at most 2 wide, which keeps them clear of each other and of
      // the outline.
      const float x = -8.0f + 4.0f * static_cast<float>(cells[h] % 4);
      const float y = -8.0f + 4.0f * static_cast<float>(cells[h] / 4);
      const float w = (round + h) % 2 ? 2.0f : 1.0f;
      std::vector<Vec2> sq = {{x, y}, {x + w, y}, {x + w, y + w}, {x, y + w}};
      // Some holes are turned round, so one shape can mix both windings.
      if ((round + h) % 3 == 0) std::reverse(sq.begin(), sq.end());
      c.paths.push_back(sq);
      c.area -= w * w;
      c.open.push_back({x + w * 0.5f, y + w * 0.5f});
    }
    out.push_back(std::move(c));
  }
  return out;
}

TEST(PolygonTriangulator, CoversTheSolidAndLeavesCutOutsOpen) {
  std::vector<ShapeCase> all = Shapes();
  for (ShapeCase& c : GridHoles()) all.push_back(std::move(c));
  for (const ShapeCase& c : all) {
    SCOPED_TRACE(c.name);
    const PolygonTriangulator::Result r = PolygonTriangulator::Triangulate(c.paths);
    ASSERT_EQ(r.indices.size() % 3, 0u);
    float area = 0;
    auto covered = [&](const Vec2& p) {
      for (size_t t = 0; t < r.indices.size(); t += 3) {
        const Vec2 &a = r.vertices[r.indices[t]], &b = r.vertices[r.indices[t + 1]],
                   &d = r.vertices[r.indices[t + 2]];
        // For a counter-clockwise triangle, a point is inside when it is on the left of all three
        // edges. Zero is accepted, so points on an edge count as covered.
        if (Cross(a, b, p) >= 0 && Cross(b, d, p) >= 0 && Cross(d, a, p) >= 0) return true;
      }
      return false;
    };
    for (size_t t = 0; t < r.indices.size(); t += 3) {
      const float twice = Cross(r.vertices[r.indices[t]], r.vertices[r.indices[t + 1]],
                                r.vertices[r.indices[t + 2]]);
      EXPECT_GT(twice, 0.0f) << "triangle " << t / 3 << " is not counter-clockwise";
      area += twice * 0.5f;
    }
    // Positive triangles adding up to the solid area cannot overlap or leave gaps.
    EXPECT_NEAR(area, c.area, 1e-3f);
    for (const Vec2& p : c.open) EXPECT_FALSE(covered(p)) << p.x << "," << p.y;
    for (const Vec2& p : c.solid) EXPECT_TRUE(covered(p)) << p.x << "," << p.y;
  }
}

TEST(PolygonTriangulator, DegenerateInputGivesNoTriangles) {
  const Paths cases[] = {{},
                         {{}},
                         {{{0, 0}, {1, 1}}},
                         {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
                         {{{0, 0}, {1, 0}, {NAN, 1}}}};
  // No path, an empty path, two points, points on one line and a NaN coordinate must each come
  // back empty.
  for (const Paths& p : cases) EXPECT_TRUE(PolygonTriangulator::Triangulate(p).indices.empty());
}

TEST(PolygonTriangulator, FlatMeshLiesOnTheGroundFacingUp) {
  const eng::Mesh mesh = PolygonTriangulator::BuildFlatMesh(SquareWithSquareHole());
  // Triangulating n corners with h holes takes n + 2h - 2 triangles: 8 + 2 - 2 = 8 here.
  ASSERT_EQ(mesh.triangleCount(), 8u);
  for (const eng::Vec3& p : mesh.positions) EXPECT_EQ(p.y, 0.0f);
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    const eng::Vec3& a = mesh.positions[mesh.indices[t]];
    // Laying 2D y along z turns a counter-clockwise triangle face down, as (1,0,0) x (0,0,1) =
    // (0,-1,0). The mesh therefore has to list corners in the opposite order to Triangulate for
    // its normals to point up.
    const eng::Vec3 n = glm::cross(mesh.positions[mesh.indices[t + 1]] - a,
                                   mesh.positions[mesh.indices[t + 2]] - a);
    EXPECT_GT(n.y, 0.0f);
  }
  EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
  EXPECT_EQ(mesh.bounds().size(), eng::Vec3(10, 0, 10));
  // 2D y becomes world z.
  const auto far = std::max_element(mesh.positions.begin(), mesh.positions.end(),
                                    [](auto& a, auto& b) { return a.z < b.z; });
  EXPECT_EQ(far->z, 5.0f);
}

// The hole's set-up: the hole outline goes in as the ground shape's second path,
// and the generated mesh becomes the collider that obstacles over the hole meet.
struct CutOutScene : PhysicsScene {
  eng::MeshCollider* cut = nullptr;

  CutOutScene() {
    eng::GameObject* shapes = scene.CreateObject("Shapes");
    auto* ground2D = shapes->AddComponent<eng::PolygonCollider2D>();
    const Paths authored = SquareWithSquareHole();
    ground2D->SetPath(0, authored[0]);
    ground2D->SetPathCount(2);
    ground2D->SetPath(1, authored[1]);
    eng::GameObject* hole = scene.CreateObject("Hole");
    cut = hole->AddComponent<eng::MeshCollider>();
    cut->SetMesh(ground2D->CreateMesh());
  }
};

TEST(CutOutGround, BoxOverTheCutOutFallsThroughAndOneBesideItStands) {
  CutOutScene s;
  eng::Rigidbody* over = s.Box({0, 2, 0}, "Over", {0.5f, 0.5f, 0.5f});
  // The box is 0.5 wide and the mesh lies at y = 0, so standing on it puts the centre at 0.25.
  eng::Rigidbody* beside = s.Box({3, 2, 3}, "Beside", {0.5f, 0.5f, 0.5f});
  s.Seconds(2.0f);
  EXPECT_LT(over->transform().position().y, -5.0f);
  EXPECT_NEAR(beside->transform().position().y, 0.25f, 0.03f);
}

TEST(CutOutGround, GrowsWithTheHoleWhenScaledFlat) {
  CutOutScene s;
  // The opening's edge moves from 1 to 2.5. The box at x = 2 spans 1.75 to 2.25, solid ground
  // before the scaling, while the one at 4 stays beyond the edge.
  s.cut->transform().SetLocalScale({2.5f, 1, 2.5f});
  eng::Rigidbody* nowOver = s.Box({2, 2, 0}, "NowOver", {0.5f, 0.5f, 0.5f});
  eng::Rigidbody* stillBeside = s.Box({4, 2, 4}, "StillBeside", {0.5f, 0.5f, 0.5f});
  s.Seconds(2.0f);
  EXPECT_LT(nowOver->transform().position().y, -5.0f);
  EXPECT_NEAR(stillBeside->transform().position().y, 0.25f, 0.03f);
}

TEST(CutOutGround, ObstacleSwitchedFromRealGroundToTheCutOutDropsIn) {
  CutOutScene s;
  eng::BoxCollider* real = s.Ground();
  real->transform().SetPosition({0, -0.5f, 0});
  eng::Rigidbody* obstacle = s.Box({0, 0.25f, 0}, "Obstacle", {0.5f, 0.5f, 0.5f});
  auto* col = obstacle->gameObject().GetComponent<eng::BoxCollider>();
  // Both grounds have their surface at y = 0. With the cut-out ignored, the real slab alone
  // decides what happens to the box.
  s.world().IgnoreCollision(*col, *s.cut);
  s.Seconds(1.0f);
  ASSERT_NEAR(obstacle->transform().position().y, 0.25f, 0.03f);  // on the real ground
  // Swapping the two ignores leaves the box with the cut-out only. It spans -0.25 to 0.25, well
  // inside the opening from -1 to 1, so nothing holds it.
  s.world().IgnoreCollision(*col, *real);
  s.world().IgnoreCollision(*col, *s.cut, false);
  s.Seconds(1.0f);
  EXPECT_LT(obstacle->transform().position().y, -3.0f);
}

TEST(PolygonCollider2D, PathsAreKeptAsSet) {
  eng::PolygonCollider2D shape;
  EXPECT_EQ(shape.pathCount(), 0);
  EXPECT_TRUE(shape.GetPath(3).empty());
  // Setting a path past the end grows the list and leaves the skipped path 0 empty.
  shape.SetPath(1, {{1, 2}});
  EXPECT_EQ(shape.pathCount(), 2);
  EXPECT_TRUE(shape.GetPath(0).empty());
  shape.SetPathCount(1);
  EXPECT_EQ(shape.pathCount(), 1);
  // A negative index is ignored and leaves the count as it was.
  shape.SetPath(-1, {{1, 2}});
  EXPECT_EQ(shape.pathCount(), 1);
}

}  // namespace
}  // namespace physics_test
