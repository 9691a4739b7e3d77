/*
 * Drives single rigid bodies through a stepped scene and checks where they end up, how fast they
 * move and whether they sleep. Setters and transform changes are made between steps, and the next
 * step takes them up, moves the body and writes the result back to its transform. The expected
 * numbers follow from 0.02 s steps, gravity of 9.81 and boxes one unit high, whose centres rest at
 * 0.5 on the ground. Exact comparisons stand where nothing should have touched the value, or where
 * a kinematic body was sent to a given place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsScene.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {
namespace {

using eng::ForceMode;
using eng::Quat;
using eng::Rigidbody;
using eng::Vec3;

TEST(Rigidbody, DroppedBoxComesToRestOnTheGroundAndSleeps) {
  PhysicsScene s;
  s.Ground();
  Rigidbody* box = s.Box({0, 3, 0});
  // The fall of 2.5 takes about 0.7 s, which leaves time to settle. Sleep needs a longer spell of
  // stillness, hence the further 3 s below.
  s.Seconds(2.0f);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::length(box->velocity()), 0.0f, 0.05f);
  s.Seconds(3.0f);
  EXPECT_TRUE(box->IsSleeping());
  box->WakeUp();
  EXPECT_FALSE(box->IsSleeping());
  box->Sleep();
  EXPECT_TRUE(box->IsSleeping());
}

struct ForceCase {
  ForceMode mode;
  float mass;
  Vec3 push;
  Vec3 expectedVelocity;  // after one 0.02 s step from rest, without gravity
};

class ForceModeTest : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityAsTheTextbookSays) {
  const ForceCase& c = GetParam();
  PhysicsScene s;
  Rigidbody* body = s.Box({0, 10, 0});
  body->SetUseGravity(false);
  body->SetAngularDrag(0);
  body->SetMass(c.mass);
  body->AddForce(c.push, c.mode);
  s.Step();
  const Vec3 v = body->velocity();
  EXPECT_NEAR(v.x, c.expectedVelocity.x, 1e-4f);
  EXPECT_NEAR(v.y, c.expectedVelocity.y, 1e-4f);
  EXPECT_NEAR(v.z, c.expectedVelocity.z, 1e-4f);
  // A force lasts one step only.
  s.Step();
  EXPECT_NEAR(glm::length(body->velocity() - v), 0.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ForceModeTest,
    ::testing::Values(ForceCase{ForceMode::Force, 2.0f, {4, 0, 0}, {0.04f, 0, 0}},
                      ForceCase{ForceMode::Force, 0.5f, {0, 0, 1}, {0, 0, 0.04f}},
                      ForceCase{ForceMode::Acceleration, 2.0f, {4, 0, 0}, {0.08f, 0, 0}},
                      ForceCase{ForceMode::Acceleration, 0.5f, {4, 0, 0}, {0.08f, 0, 0}},
                      ForceCase{ForceMode::Impulse, 2.0f, {4, 0, 0}, {2, 0, 0}},
                      ForceCase{ForceMode::Impulse, 0.5f, {0, 3, 0}, {0, 6, 0}},
                      ForceCase{ForceMode::VelocityChange, 2.0f, {4, 0, 0}, {4, 0, 0}},
                      ForceCase{ForceMode::VelocityChange, 0.5f, {4, 0, -1}, {4, 0, -1}}));

TEST(Rigidbody, DragSlowsByTheUsualFactorPerStep) {
  PhysicsScene s;
  Rigidbody* body = s.Box({0, 0, 0});
  body->SetUseGravity(false);
  body->SetDrag(1.0f);
  body->SetVelocity({10, 0, 0});
  s.Seconds(1.0f);
  // Drag divides the velocity by 1 + drag * dt in a step, giving about 3.715 after 50 steps.
  // Multiplying by 1 - drag * dt instead would give about 3.642, well outside the tolerance.
  EXPECT_NEAR(body->velocity().x, 10.0f / std::pow(1.02f, 50.0f), 1e-3f);
}

TEST(Rigidbody, NonFiniteInputIsIgnored) {
  PhysicsScene s;
  s.Ground();
  Rigidbody* body = s.Box({0, 3, 0});
  const Vec3 bad{NAN, 0, INFINITY};
  body->AddForce(bad, ForceMode::Impulse);
  body->SetVelocity(bad);
  body->SetAngularVelocity(bad);
  body->MovePosition(bad);
  // A step follows the bad calls, and another the bad transform, so that the simulation has had
  // its chance to pick the values up before the body is put back and must land normally.
  s.Step();
  body->transform().SetPosition(bad);
  s.Step();
  body->transform().SetPosition({0, 3, 0});
  s.Seconds(2.0f);
  EXPECT_NEAR(body->transform().position().y, 0.5f, 0.02f);
}

TEST(Rigidbody, MassDrainedToNothingStaysADynamicBodyThatFallsAndLands) {
  PhysicsScene s;
  s.Ground();
  Rigidbody* body = s.Box({0, 5, 0});
  // Bullet takes a mass of zero to mean a body that never moves, so SetMass has to stop at
  // kMinimumMass for the last two values. Otherwise the body would hang in the air at 5.
  for (float m : {1.0f, 0.1f, 0.0f, -0.3f}) body->SetMass(m);
  EXPECT_EQ(body->mass(), Rigidbody::kMinimumMass);
  EXPECT_FALSE(body->isKinematic());
  s.Seconds(0.5f);
  EXPECT_NEAR(body->velocity().y, -9.81f * 0.5f, 0.1f);
  EXPECT_LT(body->transform().position().y, 4.0f);
  s.Seconds(2.0f);
  EXPECT_NEAR(body->transform().position().y, 0.5f, 0.05f);
}

TEST(Rigidbody, GravityCanBeSwitchedOff) {
  PhysicsScene s;
  Rigidbody* body = s.Box({0, 5, 0});
  body->SetUseGravity(false);
  s.Seconds(1.0f);
  EXPECT_FLOAT_EQ(body->transform().position().y, 5.0f);
  body->SetUseGravity(true);
  s.Seconds(1.0f);
  EXPECT_LT(body->transform().position().y, 1.0f);
}

TEST(Rigidbody, KinematicBodyIgnoresGravityAndForcesAndMovesWhereItIsSent) {
  PhysicsScene s;
  Rigidbody* body = s.Box({0, 5, 0});
  body->SetIsKinematic(true);
  body->AddForce({100, 0, 0}, ForceMode::Impulse);
  s.Seconds(0.5f);
  // Exact, since neither the impulse nor gravity may shift a kinematic body by even a rounding
  // error.
  EXPECT_EQ(body->transform().position(), Vec3(0, 5, 0));
  body->MovePosition({1, 5, 0});
  EXPECT_EQ(body->transform().position(), Vec3(0, 5, 0));  // it moves in the step
  s.Step();
  EXPECT_EQ(body->transform().position(), Vec3(1, 5, 0));
  // Made dynamic again it falls.
  body->SetIsKinematic(false);
  s.Seconds(0.5f);
  EXPECT_LT(body->transform().position().y, 4.0f);
}

TEST(Rigidbody, KinematicMovePushesADynamicBodyAside) {
  PhysicsScene s;
  s.Ground();
  Rigidbody* pusher = s.Box({-2, 0.5f, 0}, "Pusher");
  pusher->SetIsKinematic(true);
  Rigidbody* box = s.Box({0, 0.5f, 0});
  s.Seconds(0.5f);
  for (int i = 1; i <= 50; ++i) {
    // Moves 0.04 a step, or 2 units a second, from x -2 to 0. The pusher's leading face ends at
    // 0.5, so a box that was pushed and not passed through has its centre near 1 or beyond.
    pusher->MovePosition({-2.0f + 0.04f * static_cast<float>(i), 0.5f, 0});
    s.Step();
  }
  EXPECT_GT(box->transform().position().x, 0.5f);
}

TEST(Rigidbody, TransformMovedByCodeTeleportsTheBodyKeepingItsVelocity) {
  PhysicsScene s;
  Rigidbody* body = s.Box({0, 0, 0});
  body->SetUseGravity(false);
  body->SetVelocity({1, 0, 0});
  s.Step();
  body->transform().SetPosition({10, 3, 0});
  s.Step();
  // The new place is taken up before the step moves the body, so one step at velocity 1 adds 0.02
  // to the 10.
  EXPECT_NEAR(body->transform().position().x, 10.02f, 1e-4f);
  EXPECT_NEAR(body->transform().position().y, 3.0f, 1e-4f);
  EXPECT_NEAR(body->velocity().x, 1.0f, 1e-4f);
}

TEST(Rigidbody, ABodyAtRestLeavesItsTransformAloneUntilItMovesAgain) {
  PhysicsScene s;
  s.Ground();
  Rigidbody* body = s.Box({0, 0.5f, 0});
  body->SetFreezeRotation(true);
  s.Seconds(1.0f);  // settled, and not yet asleep
  ASSERT_FALSE(body->IsSleeping());
  const uint64_t rested = body->transform().version();
  s.Step(10);
  // An unchanged version means the ten steps wrote nothing to the transform, although the body was
  // awake and being simulated.
  EXPECT_EQ(body->transform().version(), rested);
  // Moved by code while resting awake: the body goes there and the step's result is
  // written back as before.
  body->transform().SetPosition({3, 2, 0});
  s.Step();
  EXPECT_NEAR(body->transform().position().x, 3.0f, 1e-4f);
  EXPECT_LT(body->transform().position().y, 2.0f);
  s.Seconds(1.0f);
  EXPECT_NEAR(body->transform().position().y, 0.5f, 0.03f);
}

// The write-back passes over bodies that slept through a step; one woken within the
// step, by a box landing on it, moves in that step and must be written back then.
TEST(Rigidbody, ABodyWokenWithinAStepIsWrittenBackInThatStep) {
  PhysicsScene s;
  s.Ground();
  Rigidbody* lower = s.Box({0, 0.5f, 0}, "Lower");
  s.Seconds(3.0f);
  ASSERT_TRUE(lower->IsSleeping());
  // Its underside starts 1 above the lower box's top and takes about 0.45 s to arrive, well within
  // the 60 steps below. The offset of 0.45 still leaves the two overlapping.
  s.Box({0.45f, 2.5f, 0}, "Upper");
  int wokenMoving = 0;
  for (int step = 0; step < 60; ++step) {
    const bool asleep = lower->IsSleeping();
    const Vec3 before = lower->transform().position();
    s.Step();
    // Keeps just the step that began with the lower box asleep and ended with it moving. Both the
    // flag and the position have to be read before the step.
    if (!asleep || glm::length(lower->velocity()) == 0.0f) continue;
    ++wokenMoving;
    EXPECT_NE(lower->transform().position(), before) << "step " << step;
  }
  EXPECT_EQ(wokenMoving, 1);
}

TEST(Rigidbody, FrozenRotationHoldsTheBodyUprightUntilFreed) {
  PhysicsScene s;
  s.Ground();
  // A box landing on its edge would topple.
  const Quat tilted = eng::QuatFromEuler({0, 0, 30});
  Rigidbody* body = s.Box({0, 2, 0});
  body->transform().SetRotation(tilted);
  body->SetFreezeRotation(true);
  // Spin given while rotation is frozen must not turn the body either.
  body->SetAngularVelocity({0, 0, 5});
  s.Seconds(1.5f);
  EXPECT_NEAR(glm::dot(body->transform().rotation(), tilted), 1.0f, 1e-5f);
  body->SetFreezeRotation(false);
  // A body that has come to rest may be asleep, and a sleeping one would stay balanced on its edge
  // after being freed.
  body->WakeUp();
  s.Seconds(2.0f);
  // It toppled and now lies on a face: its up axis is along a world axis.
  const Vec3 up = glm::abs(body->transform().rotation() * eng::kUp);
  EXPECT_GT(std::max({up.x, up.y, up.z}), 0.99f);
  // A quaternion and its negative are the same rotation, so the dot product is compared without
  // its sign.
  EXPECT_LT(std::abs(glm::dot(body->transform().rotation(), tilted)), 0.99f);
}

TEST(Rigidbody, DeactivatingTakesTheBodyOutAndReactivatingPutsItBack) {
  PhysicsScene s;
  Rigidbody* body = s.Box({0, 10, 0});
  s.Seconds(0.5f);
  EXPECT_EQ(s.world().rigidbodyCount(), 1u);
  body->gameObject().SetActive(false);
  EXPECT_EQ(s.world().rigidbodyCount(), 0u);
  // An inactive object's collider must not stay behind as static ground, unlike that of an active
  // object which merely loses its Rigidbody.
  EXPECT_EQ(s.world().staticColliderCount(), 0u);
  const float y = body->transform().position().y;
  s.Seconds(0.5f);
  EXPECT_EQ(body->transform().position().y, y);
  body->gameObject().SetActive(true);
  EXPECT_EQ(s.world().rigidbodyCount(), 1u);
  s.Seconds(0.5f);
  // Half a second of falling from rest covers about 1.25, so the margin of 0.5 holds even if the
  // body starts again without its old speed.
  EXPECT_LT(body->transform().position().y, y - 0.5f);
  s.scene.DestroyImmediate(&body->gameObject());
  EXPECT_EQ(s.world().rigidbodyCount(), 0u);
}

// The world passes over bodies nothing has touched; a body that takes the place of
// one that left must still be seen when it is moved, sent or set falling.
TEST(Rigidbody, BodiesLeftAfterOthersLeaveStillFollowEveryChange) {
  PhysicsScene s;
  Rigidbody* first = s.Box({0, 5, 0}, "First");
  Rigidbody* middle = s.Box({3, 5, 0}, "Middle");
  Rigidbody* last = s.Box({6, 5, 0}, "Last");
  for (Rigidbody* body : {first, middle, last}) body->SetIsKinematic(true);
  s.Seconds(0.2f);
  first->gameObject().SetActive(false);
  s.Step();

  last->MovePosition({7, 5, 0});
  s.Step();
  EXPECT_EQ(last->transform().position(), Vec3(7, 5, 0));

  last->SetIsKinematic(false);
  s.Seconds(0.5f);
  EXPECT_LT(last->transform().position().y, 4.0f);

  middle->gameObject().SetActive(false);
  last->SetUseGravity(false);
  // The body has been falling for half a second. Without this it would carry that speed into the
  // next step and miss the height of 8 checked below.
  last->SetVelocity({0, 0, 0});
  last->transform().SetPosition({-4, 8, 0});
  s.Step();
  EXPECT_NEAR(last->transform().position().x, -4.0f, 1e-3f);
  EXPECT_NEAR(last->transform().position().y, 8.0f, 1e-3f);

  first->gameObject().SetActive(true);
  first->MovePosition({0, 6, 0});
  s.Step();
  EXPECT_EQ(first->transform().position(), Vec3(0, 6, 0));
}

TEST(Rigidbody, RemovingTheBodyLeavesItsColliderAsStaticGround) {
  PhysicsScene s;
  Rigidbody* shelf = s.Box({0, 1, 0}, "Shelf", {4, 0.2f, 4});
  shelf->SetUseGravity(false);
  // Destroys the Rigidbody component alone; the object and its BoxCollider stay. The shelf's top
  // is at 1 + 0.1 = 1.1, so the box dropped on it rests at 1.6.
  s.scene.DestroyImmediate(shelf);
  EXPECT_EQ(s.world().staticColliderCount(), 1u);
  Rigidbody* box = s.Box({0, 3, 0});
  s.Seconds(2.0f);
  EXPECT_NEAR(box->transform().position().y, 1.6f, 0.03f);
}

TEST(Rigidbody, CollidersOnChildrenMakeOneBodyWrittenBackToTheParent) {
  PhysicsScene s;
  s.Ground();
  eng::GameObject* root = s.scene.CreateObject("Dumbbell");
  root->transform().SetPosition({0, 3, 0});
  for (float x : {-1.0f, 1.0f}) {
    eng::GameObject* end = s.scene.CreateObject("End", &root->transform());
    end->transform().SetLocalPosition({x, 0, 0});
    end->AddComponent<eng::SphereCollider>()->SetRadius(0.5f);
  }
  // Added after the children, so the body has to gather colliders that already exist. Any it
  // missed would show up in the static count below.
  root->AddComponent<Rigidbody>();
  EXPECT_EQ(s.world().rigidbodyCount(), 1u);
  EXPECT_EQ(s.world().staticColliderCount(), 1u);  // the ground only
  s.Seconds(2.0f);
  EXPECT_NEAR(root->transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(root->transform().position().x, 0.0f, 0.03f);
}

TEST(Rigidbody, OffsetColliderCentreIsKeptOnWriteBack) {
  PhysicsScene s;
  s.Ground();
  Rigidbody* body = s.Box({2, 3, 0});
  auto* box = body->gameObject().GetComponent<eng::BoxCollider>();
  // Set once the body exists, so the change has to reach a shape already in use. Write-back must
  // then take the offset off again, or the object would be lifted by 1.
  box->SetCenter({0, 1, 0});
  s.Seconds(2.0f);
  // The box's centre sits 0.5 above the ground, the object 1 below that.
  EXPECT_NEAR(body->transform().position().y, -0.5f, 0.03f);
  EXPECT_NEAR(body->transform().position().x, 2.0f, 1e-3f);
}

}  // namespace
}  // namespace physics_test
