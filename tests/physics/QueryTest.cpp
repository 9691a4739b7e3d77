/*
 * Casts spheres and rays into small scenes and checks the collider, point, normal and distance
 * they report. The casts run without stepping the scene first, so objects are found where they
 * were placed. Other tests cover what must not be reported: shapes touched at the start, masked
 * layers, triggers unless asked for, and casts with unusable arguments.
 */
#include <gtest/gtest.h>

#include "CutOutGround.h"
#include "PhysicsScene.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PolygonTriangulator.h"

namespace physics_test {
namespace {

using eng::PhysicsWorld;
using eng::RaycastHit;
using eng::Vec3;

constexpr Vec3 kDown{0, -1, 0};

TEST(SphereCast, ReportsGroundBelowWithPointNormalAndDistance) {
  PhysicsScene s;
  eng::BoxCollider* ground = s.Ground();
  RaycastHit hit;
  ASSERT_TRUE(s.world().SphereCast({1, 5, 2}, 0.5f, kDown, 10, PhysicsWorld::kAllLayers, hit));
  EXPECT_EQ(hit.collider, ground);
  // Distance is how far the centre travels, not how far the surface lies: the sphere touches when
  // its centre is at 0.5, so 5 - 0.5 = 4.5.
  EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
  EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
  EXPECT_NEAR(hit.point.x, 1.0f, 0.01f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  // Too short to reach it.
  EXPECT_FALSE(s.world().SphereCast({1, 5, 2}, 0.5f, kDown, 4, PhysicsWorld::kAllLayers, hit));
  // A miss must clear the collider left in hit by the cast before.
  EXPECT_EQ(hit.collider, nullptr);
}

TEST(SphereCast, GroundOverlappedAtTheStartIsNotReported) {
  PhysicsScene s;
  s.Ground();
  eng::GameObject* deep = s.scene.CreateObject("Deep");
  deep->transform().SetPosition({0, -20, 0});
  deep->AddComponent<eng::BoxCollider>()->SetSize({20, 1, 20});
  RaycastHit hit;
  // Starting half sunk in the ground, the probe sees only the slab far below.
  ASSERT_TRUE(s.world().SphereCast({0, 0.2f, 0}, 0.5f, kDown, 50, PhysicsWorld::kAllLayers, hit));
  EXPECT_EQ(&hit.collider->gameObject(), deep);
  // The deep slab's top is at -19.5, out of reach of a cast of 5, so the overlapped ground is all
  // that could be reported.
  EXPECT_FALSE(s.world().SphereCast({0, -0.2f, 0}, 0.5f, kDown, 5, PhysicsWorld::kAllLayers, hit));
}

TEST(SphereCast, MeshGroundIsSeenBesideTheCutOutAndNotThroughIt) {
  PhysicsScene s;
  eng::GameObject* g = s.scene.CreateObject("CutGround");
  auto* mesh = g->AddComponent<eng::MeshCollider>();
  mesh->SetMesh(eng::PolygonTriangulator::BuildFlatMesh(SquareWithSquareHole()));
  RaycastHit hit;
  EXPECT_TRUE(s.world().SphereCast({3, 2, 3}, 0.3f, kDown, 5, PhysicsWorld::kAllLayers, hit));
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  // A sphere of radius 0.3 fits through the opening, which reaches 1 to each side of the centre.
  EXPECT_FALSE(s.world().SphereCast({0, 2, 0}, 0.3f, kDown, 5, PhysicsWorld::kAllLayers, hit));
  // A probe that starts touching the mesh does not report it.
  EXPECT_FALSE(s.world().SphereCast({3, 0.1f, 3}, 0.3f, kDown, 5, PhysicsWorld::kAllLayers, hit));
}

TEST(SphereCast, LayerMaskAndTriggersChooseWhatCounts) {
  PhysicsScene s;
  s.Ground({20, 1, 20}, 3);
  eng::GameObject* zone = s.scene.CreateObject("Zone");
  zone->transform().SetPosition({0, 2, 0});
  auto* trigger = zone->AddComponent<eng::BoxCollider>();
  trigger->SetIsTrigger(true);
  RaycastHit hit;
  // Bit n of the mask stands for layer n. This one leaves out the ground's layer 3, and the
  // trigger does not count by default.
  EXPECT_FALSE(s.world().SphereCast({0, 5, 0}, 0.5f, kDown, 10, ~(1u << 3), hit));
  ASSERT_TRUE(s.world().SphereCast({0, 5, 0}, 0.5f, kDown, 10, 1u << 3, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
  ASSERT_TRUE(
      s.world().SphereCast({0, 5, 0}, 0.5f, kDown, 10, PhysicsWorld::kAllLayers, hit, true));
  // The trigger lies above the ground, so once triggers count it is met first.
  EXPECT_EQ(hit.collider, trigger);
}

TEST(SphereCast, BadArgumentsReportNothing) {
  PhysicsScene s;
  s.Ground();
  RaycastHit hit;
  const uint32_t all = PhysicsWorld::kAllLayers;
  EXPECT_FALSE(s.world().SphereCast({0, 5, 0}, 0.0f, kDown, 10, all, hit));
  EXPECT_FALSE(s.world().SphereCast({0, 5, 0}, 0.5f, {0, 0, 0}, 10, all, hit));
  EXPECT_FALSE(s.world().SphereCast({0, 5, 0}, 0.5f, kDown, -1, all, hit));
  EXPECT_FALSE(s.world().SphereCast({0, 5, 0}, 0.5f, {NAN, 0, 0}, 10, all, hit));
  // A direction that is not of unit length and an endless reach are both valid.
  EXPECT_TRUE(s.world().SphereCast({0, 5, 0}, 0.5f, kDown * 3.0f, INFINITY, all, hit));
}

TEST(Raycast, HitsTheNearestColliderAndItsFace) {
  PhysicsScene s;
  s.Ground();
  eng::Rigidbody* box = s.Box({0, 3, 0});
  RaycastHit hit;
  ASSERT_TRUE(s.world().Raycast({0, 10, 0}, kDown, 20, PhysicsWorld::kAllLayers, hit));
  EXPECT_EQ(hit.collider, box->gameObject().GetComponent<eng::BoxCollider>());
  // The box has its top at 3.5, so a ray from 10 travels 6.5.
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  // At x = 3 the ray passes beside the box, which ends at 0.5, and reaches the ground.
  ASSERT_TRUE(s.world().Raycast({3, 10, 0}, kDown, 20, PhysicsWorld::kAllLayers, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace physics_test
