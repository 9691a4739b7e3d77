/*
 * Checks the geometry of the built-in shapes and the world-space bounds that renderers report for
 * them. The shape test walks the triangles of each mesh in full and in low detail, comparing
 * winding with normals and with the direction away from the centre. The renderer tests then place,
 * turn and scale such meshes, swap one for a generated mesh, or leave the mesh out, and read the
 * bounds after each change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "support/SceneFixture.h"

namespace {

using eng::Mesh;
using eng::PrimitiveMesh;
using eng::PrimitiveType;
using eng::Vec3;
using testing_support::SceneTest;

// Compares each component on its own, because turning and scaling leave small rounding errors that
// exact equality would reject.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST(PrimitiveMesh, ShapesHaveTheirSizesAndFaceOutward) {
  struct Case {
    PrimitiveType type;
    Vec3 size;
  };
  // Full extents, not half ones, around a centre at the origin. A cylinder 2 high runs from -1 to
  // 1, and the plane has no height at all.
  const Case cases[] = {
      {PrimitiveType::Cube, {1, 1, 1}},     {PrimitiveType::Sphere, {1, 1, 1}},
      {PrimitiveType::Cylinder, {1, 2, 1}}, {PrimitiveType::Capsule, {1, 2, 1}},
      {PrimitiveType::Cone, {1, 1, 1}},     {PrimitiveType::Plane, {10, 0, 10}},
  };
  // Each shape in full and in low detail: fewer facets, the same size and facing.
  for (const Case& c : cases) {
    for (bool low : {false, true}) {
      SCOPED_TRACE(std::string(PrimitiveMesh::Name(c.type)) + (low ? " (low detail)" : ""));
      auto mesh = low ? PrimitiveMesh::GetLowDetail(c.type) : PrimitiveMesh::Get(c.type);
      ASSERT_TRUE(mesh);
      // A cube and a plane have no curves to simplify, so their low detail forms need not have
      // fewer triangles.
      if (low && c.type != PrimitiveType::Cube && c.type != PrimitiveType::Plane) {
        EXPECT_LT(mesh->triangleCount(), PrimitiveMesh::Get(c.type)->triangleCount());
      }
      ExpectNear(mesh->bounds().size(), c.size, 1e-3f);
      ExpectNear(mesh->bounds().center, Vec3(0), 1e-3f);
      ASSERT_EQ(mesh->normals.size(), mesh->positions.size());
      ASSERT_EQ(mesh->uvs.size(), mesh->positions.size());
      ASSERT_GT(mesh->triangleCount(), 0u);
      ASSERT_EQ(mesh->indices.size() % 3, 0u);
      int inward = 0;
      for (size_t i = 0; i < mesh->indices.size(); i += 3) {
        const uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], d = mesh->indices[i + 2];
        // Checked before the indices are used below, as a bad one would read past the end of the
        // positions.
        ASSERT_LT(std::max({a, b, d}), mesh->positions.size());
        const Vec3& pa = mesh->positions[a];
        // The cross product of two edges, whose sign depends on the order of the corners; swapping
        // b and d would turn it round.
        const Vec3 face = glm::cross(mesh->positions[b] - pa, mesh->positions[d] - pa);
        // Clockwise seen from the front, and the front is away from the centre (the
        // plane faces up).
        const Vec3 out = c.type == PrimitiveType::Plane ? eng::kUp : pa;
        // The test against the normal also counts a triangle with no area as wrong, since its
        // cross product is zero. The test against the outward direction lets zero pass.
        if (glm::dot(face, mesh->normals[a]) <= 0 || glm::dot(face, out) < 0) ++inward;
      }
      EXPECT_EQ(inward, 0);
    }
  }
  // Repeated requests return the same mesh object, so pointers can be compared.
  EXPECT_EQ(PrimitiveMesh::Get(PrimitiveType::Cube), PrimitiveMesh::Get(PrimitiveType::Cube));
  EXPECT_EQ(PrimitiveMesh::FromName("Capsule"), PrimitiveType::Capsule);
  EXPECT_FALSE(PrimitiveMesh::FromName("Teapot"));
}

class MeshRendererTest : public SceneTest {};

TEST_F(MeshRendererTest, RenderBoundsOfAScaledTurnedCube) {
  eng::GameObject* parent = scene.CreateObject("Parent");
  parent->transform().SetPosition({0, 1, 0});
  eng::GameObject* box = scene.CreateObject("Box", &parent->transform());
  auto* r = box->AddComponent<eng::MeshRenderer>();
  r->SetMeshName("Cube");
  box->transform().SetLocalPosition({1, 1, 3});
  box->transform().SetLocalScale({2, 1, 4});

  // The local position adds to the parent's, (1, 1, 3) + (0, 1, 0) = (1, 2, 3). A quarter turn
  // about Y swaps the 2 wide and 4 deep sides.
  box->transform().SetLocalEulerAngles({0, 90, 0});
  ExpectNear(r->bounds().center, {1, 2, 3});
  ExpectNear(r->bounds().size(), {4, 1, 2});

  box->transform().SetLocalEulerAngles({0, 45, 0});
  // At 45 degrees both sides reach along both axes, giving (2 + 4) / 1.414, about 4.24.
  const float diagonal = (2 + 4) / std::sqrt(2.0f);
  ExpectNear(r->bounds().size(), {diagonal, 1, diagonal});

  // The parent's scale counts as well.
  parent->transform().SetLocalScale({1, 3, 1});
  EXPECT_NEAR(r->bounds().size().y, 3, 1e-4f);
}

TEST_F(MeshRendererTest, GeneratedMeshReplacesThePrimitive) {
  auto* r = scene.CreateObject("Ground")->AddComponent<eng::MeshRenderer>();
  r->SetMeshName("Plane");
  auto cut = std::make_shared<Mesh>();
  cut->positions = {{-3, 0, -1}, {3, 0, -1}, {3, 0, 5}};
  // The order 0, 2, 1 makes the triangle face up: its edges (6, 0, 6) and (6, 0, 0) have the cross
  // product (0, 36, 0). The order 0, 1, 2 would face down.
  cut->indices = {0, 2, 1};
  cut->RecalculateBounds();
  cut->RecalculateNormals();
  EXPECT_EQ(cut->normals[0], eng::kUp);
  r->SetMesh(cut);
  // X runs from -3 to 3 and Z from -1 to 5, so the centre lies at Z = 2, unlike that of the plane
  // it replaces.
  ExpectNear(r->bounds().size(), {6, 0, 6});
  ExpectNear(r->bounds().center, {0, 0, 2});
}

TEST_F(MeshRendererTest, WithoutAMeshTheBoundsAreThePosition) {
  eng::GameObject* go = scene.CreateObject("Empty");
  go->transform().SetPosition({1, 2, 3});
  auto* r = go->AddComponent<eng::MeshRenderer>();
  // A name that matches no shape is accepted here and simply gives no mesh; the bounds then shrink
  // to a point.
  r->SetMeshName("Teapot");
  EXPECT_EQ(r->mesh(), nullptr);
  ExpectNear(r->bounds().center, {1, 2, 3});
  ExpectNear(r->bounds().size(), Vec3(0));
}

}  // namespace
