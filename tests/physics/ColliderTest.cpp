#include <gtest/gtest.h>

#include "CutOutGround.h"
#include "PhysicsScene.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PolygonTriangulator.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {
namespace {

using eng::Bounds;
using eng::Vec3;

void ExpectBounds(const Bounds& b, const Vec3& min, const Vec3& max) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(b.min()[i], min[i], 1e-4f) << "min axis " << i;
    EXPECT_NEAR(b.max()[i], max[i], 1e-4f) << "max axis " << i;
  }
}

TEST(ColliderBounds, MeshFollowsRotationAndNonUniformScale) {
  PhysicsScene s;
  eng::GameObject* hole = s.scene.CreateObject("Hole");
  hole->transform().SetPosition({1, 2, 3});
  auto* mesh = hole->AddComponent<eng::MeshCollider>();
  mesh->SetMesh(eng::PolygonTriangulator::BuildFlatMesh(SquareWithSquareHole()));
  ExpectBounds(mesh->bounds(), {-4, 2, -2}, {6, 2, 8});
  // Scaled flat as the hole grows: x and z only.
  hole->transform().SetLocalScale({2, 1, 3});
  ExpectBounds(mesh->bounds(), {-9, 2, -12}, {11, 2, 18});
  // A quarter turn about y swaps the footprint's axes.
  hole->transform().SetEulerAngles({0, 90, 0});
  ExpectBounds(mesh->bounds(), {-14, 2, -7}, {16, 2, 13});
  // Under a scaled parent.
  eng::GameObject* parent = s.scene.CreateObject("Parent");
  parent->transform().SetLocalScale({1, 1, 0.5f});
  hole->transform().SetParent(&parent->transform(), false);
  hole->transform().SetLocalPosition({0, 0, 0});
  ExpectBounds(mesh->bounds(), {-15, 0, -5}, {15, 0, 5});
}

TEST(ColliderBounds, PrimitiveShapes) {
  PhysicsScene s;
  eng::GameObject* o = s.scene.CreateObject("Thing");
  o->transform().SetPosition({0, 1, 0});
  o->transform().SetLocalScale({2, 1, 1});
  auto* box = o->AddComponent<eng::BoxCollider>();
  box->SetSize({1, 2, 4});
  box->SetCenter({1, 0, 0});
  ExpectBounds(box->bounds(), {1, 0, -2}, {3, 2, 2});
  o->transform().SetEulerAngles({0, 0, 90});  // x turns into y
  ExpectBounds(box->bounds(), {-1, 2, -2}, {1, 4, 2});
  box->SetSize({1, 2, 2});  // a new size with the pose unchanged
  ExpectBounds(box->bounds(), {-1, 2, -1}, {1, 4, 1});
  box->SetSize({1, 2, 4});

  auto* sphere = o->AddComponent<eng::SphereCollider>();
  sphere->SetRadius(0.5f);  // grows with the largest scale component
  ExpectBounds(sphere->bounds(), {-1, 0, -1}, {1, 2, 1});

  o->transform().SetEulerAngles({0, 0, 0});
  auto* capsule = o->AddComponent<eng::CapsuleCollider>();
  capsule->SetRadius(0.5f);
  capsule->SetHeight(3);
  capsule->SetDirection(2);  // along z; radius scaled by max(2, 1)
  ExpectBounds(capsule->bounds(), {-1, 0, -1.5f}, {1, 2, 1.5f});

  box->SetEnabled(false);
  EXPECT_EQ(box->bounds().size(), Vec3(0));
  o->SetActive(false);
  EXPECT_EQ(sphere->bounds().size(), Vec3(0));
  o->SetActive(true);
  box->SetEnabled(true);
  ExpectBounds(box->bounds(), {1, 0, -2}, {3, 2, 2});
}

TEST(StaticCollider, FollowsItsTransformWhenMoved) {
  PhysicsScene s;
  eng::BoxCollider* shelf = s.Ground({2, 0.2f, 2});
  eng::Rigidbody* first = s.Box({0, 2, 0}, "First");
  s.Seconds(3.0f);
  ASSERT_NEAR(first->transform().position().y, 0.5f, 0.03f);
  ASSERT_TRUE(first->IsSleeping());
  // Moved away, the shelf holds a box dropped at its new place and no longer the
  // first, even though that one had gone to sleep on it.
  shelf->transform().SetPosition({6, -0.1f, 0});
  eng::Rigidbody* second = s.Box({6, 2, 0}, "Second");
  s.Seconds(1.5f);
  EXPECT_NEAR(second->transform().position().y, 0.5f, 0.03f);
  EXPECT_LT(first->transform().position().y, -3.0f);
  // Scaled up, it holds a box beyond its old edge.
  shelf->transform().SetLocalScale({4, 1, 4});
  eng::Rigidbody* third = s.Box({9, 2, 0}, "Third");
  s.Seconds(1.5f);
  EXPECT_NEAR(third->transform().position().y, 0.5f, 0.03f);
}

TEST(StaticCollider, ResizingAColliderInTheWorldTakesEffect) {
  PhysicsScene s;
  eng::BoxCollider* ground = s.Ground({1, 1, 1});
  eng::Rigidbody* box = s.Box({3, 2, 0});
  ground->SetSize({10, 1, 10});
  s.Seconds(1.5f);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
}

TEST(MeshCollider, BrokenMeshKeepsItsGoodTriangles) {
  PhysicsScene s;
  eng::Mesh mesh = eng::PolygonTriangulator::BuildFlatMesh(SquareWithSquareHole());
  const size_t good = mesh.triangleCount();
  mesh.indices.insert(mesh.indices.end(), {0, 1, 999, 2});
  eng::GameObject* g = s.scene.CreateObject("Ground");
  auto* collider = g->AddComponent<eng::MeshCollider>();
  collider->SetMesh(std::move(mesh));
  EXPECT_EQ(collider->mesh()->triangleCount(), good);
  eng::Rigidbody* box = s.Box({3, 2, 3});
  s.Seconds(1.5f);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace physics_test
