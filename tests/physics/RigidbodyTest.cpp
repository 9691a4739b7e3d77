#include <gtest/gtest.h>

#include "PhysicsScene.h"

namespace physics_test {
namespace {

using eng::Vec3;

TEST(Rigidbody, DroppedBoxComesToRestOnTheGroundAndSleeps) {
  PhysicsScene s;
  s.Ground();
  eng::Rigidbody* box = s.Box({0, 3, 0});
  s.Seconds(2.0f);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::length(box->velocity()), 0.0f, 0.05f);
  s.Seconds(3.0f);
  EXPECT_TRUE(box->IsSleeping());
}

}  // namespace
}  // namespace physics_test
