/*
 * Drops or rests a box on a slab and reads its height afterwards to tell whether the pair still
 * collides. Single pairs are switched with IgnoreCollision, before contact, during it and while
 * the box is inactive; whole groups are switched through the layer matrix. Each test builds its
 * own scene, so its filters do not reach the next one.
 */
#include <gtest/gtest.h>

#include "PhysicsScene.h"

namespace physics_test {
namespace {

using eng::BoxCollider;
using eng::Rigidbody;

// The body's object must carry a BoxCollider, as those made by PhysicsScene::Box do, since the
// result is dereferenced unchecked.
BoxCollider& ColliderOf(Rigidbody* rb) {
  return *rb->gameObject().GetComponent<BoxCollider>();
}

TEST(IgnoreCollision, BoxFallsThroughAnIgnoredGround) {
  PhysicsScene s;
  BoxCollider* ground = s.Ground();
  Rigidbody* box = s.Box({0, 2, 0});
  s.world().IgnoreCollision(ColliderOf(box), *ground, true);
  // Asked with the pair swapped, because the ignore must hold in both orders.
  EXPECT_TRUE(s.world().GetIgnoreCollision(*ground, ColliderOf(box)));
  s.Seconds(1.5f);
  EXPECT_LT(box->transform().position().y, -3.0f);
}

TEST(IgnoreCollision, RestingBoxDropsWhenItsGroundIsIgnoredAndAnotherStillHoldsIt) {
  PhysicsScene s;
  BoxCollider* ground = s.Ground();
  BoxCollider* lower = s.Ground({20, 1, 20});
  // The slab's top is at -5.5 + 0.5 = -5, so a unit box comes to rest on it at -4.5.
  lower->transform().SetPosition({0, -5.5f, 0});
  Rigidbody* box = s.Box({0, 0.5f, 0});
  s.Seconds(3.0f);
  // A sleeping body is not simulated, so the ignore must also wake the box for it to drop.
  ASSERT_TRUE(box->IsSleeping());
  s.world().IgnoreCollision(ColliderOf(box), *ground);
  s.Seconds(2.0f);
  EXPECT_NEAR(box->transform().position().y, -4.5f, 0.03f);
}

TEST(IgnoreCollision, RestoredPairCollidesAgain) {
  PhysicsScene s;
  BoxCollider* ground = s.Ground();
  Rigidbody* box = s.Box({0, 0.5f, 0});
  s.Step();
  s.world().IgnoreCollision(ColliderOf(box), *ground, true);
  s.Step(3);  // sinking into the ground
  s.world().IgnoreCollision(ColliderOf(box), *ground, false);
  EXPECT_FALSE(s.world().GetIgnoreCollision(ColliderOf(box), *ground));
  s.Seconds(2.0f);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
}

TEST(IgnoreCollision, IgnoreSetWhileInactiveHoldsOnceActive) {
  PhysicsScene s;
  BoxCollider* ground = s.Ground();
  Rigidbody* box = s.Box({0, 2, 0});
  box->gameObject().SetActive(false);
  s.world().IgnoreCollision(ColliderOf(box), *ground);
  box->gameObject().SetActive(true);
  s.Seconds(1.5f);
  EXPECT_LT(box->transform().position().y, -3.0f);
}

struct LayerCase {
  int boxLayer;
  int groundLayer;
  bool collide;
};

class LayerMatrixTest : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerMatrixTest, DecidesWhetherTheBoxLands) {
  const LayerCase& c = GetParam();
  PhysicsScene s;
  s.world().SetLayerCollision(8, 9, false);
  s.world().SetLayerCollision(31, 31, false);
  s.Ground({20, 1, 20}, c.groundLayer);
  Rigidbody* box = s.Box({0, 2, 0});
  box->gameObject().SetLayer(c.boxLayer);
  s.Seconds(1.5f);
  // A landed box has its centre near 0.5; one that passed through is far below 0.4.
  EXPECT_EQ(box->transform().position().y > 0.4f, c.collide);
}

INSTANTIATE_TEST_SUITE_P(Matrix, LayerMatrixTest,
                         ::testing::Values(LayerCase{8, 9, false}, LayerCase{9, 8, false},
                                           LayerCase{8, 8, true}, LayerCase{8, 10, true},
                                           LayerCase{31, 31, false}, LayerCase{0, 31, true}));

TEST(LayerMatrix, ChangingTheMatrixAffectsPairsAlreadyTouching) {
  PhysicsScene s;
  s.Ground({20, 1, 20}, 9);
  Rigidbody* box = s.Box({0, 0.5f, 0});
  box->gameObject().SetLayer(8);
  s.Seconds(3.0f);
  ASSERT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  EXPECT_TRUE(s.world().GetLayerCollision(8, 9));
  // Set as (9, 8) but read back as (8, 9): the matrix is symmetric.
  s.world().SetLayerCollision(9, 8, false);
  EXPECT_FALSE(s.world().GetLayerCollision(8, 9));
  s.Seconds(1.0f);
  EXPECT_LT(box->transform().position().y, -1.0f);
}

}  // namespace
}  // namespace physics_test
