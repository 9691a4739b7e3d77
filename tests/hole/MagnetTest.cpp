#include <gtest/gtest.h>

#include "HoleRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameManager.h"
#include "hole/Hole.h"
#include "hole/HoleSubMagnet.h"
#include "hole/HoleTrigger.h"
#include "obstacles/Obstacle.h"

namespace hole_test {
namespace {

class MagnetTest : public HoleRig {
 protected:
  // Stops the hole's own magnet ticks so a test can tick it by hand.
  void TickByHand() { hole->StopAllSequences(); }
  float Mass(Obstacle& obs) { return obs.GetRigidbody()->mass(); }
};

TEST_F(MagnetTest, AnObstacleCapturedTwiceDrainsTwiceAsFastUntilReleased) {
  TickByHand();
  Obstacle* obs = AddObstacle(ObstacleSpec());
  hole->OnTriggerEnter(ColliderOf(*obs));
  hole->OnTriggerEnter(ColliderOf(*obs));
  ASSERT_EQ(hole->magnetObject.size(), 2u);
  hole->MagnetEffect(0.1f);
  EXPECT_NEAR(Mass(*obs), 0.8f, 1e-5f);
  hole->OnTriggerExit(ColliderOf(*obs));
  EXPECT_TRUE(hole->magnetObject.empty());
  hole->MagnetEffect(0.1f);
  EXPECT_NEAR(Mass(*obs), 0.8f, 1e-5f);
}

TEST_F(MagnetTest, TheMagnetTicksTenTimesASecondInEveryState) {
  // Dormant, so the pull cannot carry it into the hole's trigger.
  Obstacle* obs = AddObstacle(ObstacleSpec().At(eng::Vec3{3, 0.5f, 0}).Dormant());
  hole->AddMagnet(obs);
  gm->SetState(GameState::DEATH);
  RunFor(0.55f);
  // One tick at capture time is not counted: the hole's loop ticks on its own clock.
  EXPECT_NEAR(Mass(*obs), 0.5f, 0.1f + 1e-4f);
}

TEST_F(MagnetTest, ABudgetSpentBeforeTheObstacleFallsInLeavesItOnTheCourse) {
  // Too large to be captured, and with nothing to swallow it: only the pull acts.
  consumer->gameObject().SetActive(false);
  Obstacle* obs = AddObstacle(ObstacleSpec().At(eng::Vec3{2, 0.5f, 0}).Level(2));
  hole->AddMagnet(obs);
  RunFor(2.5f);
  EXPECT_FLOAT_EQ(Mass(*obs), HoleTrigger::kSpentMass);
  const eng::Vec3 p = obs->transform().position();
  EXPECT_LT(glm::length(eng::Vec2(p.x, p.z)), 5);
  EXPECT_GT(p.y, -2);
  EXPECT_LT(p.y, 5);
}

TEST_F(MagnetTest, SwallowedAndDestroyedObstaclesAreNotPulled) {
  TickByHand();
  Obstacle* swallowed = AddObstacle(ObstacleSpec());
  Obstacle* gone = AddObstacle(ObstacleSpec().At(eng::Vec3{2, 0.5f, 6}));
  hole->AddMagnet(swallowed);
  hole->AddMagnet(gone);
  swallowed->SetHoleTrigger();
  scene.DestroyImmediate(&gone->gameObject());
  hole->MagnetEffect(0.1f);
  ASSERT_EQ(hole->magnetObject.size(), 1u);
  EXPECT_EQ(hole->magnetObject[0].Get(), swallowed);
  EXPECT_FLOAT_EQ(Mass(*swallowed), 1);
  // Once spoken for, the magnet still marks it but no longer holds it.
  Obstacle* late = AddObstacle(ObstacleSpec().At(eng::Vec3{-2, 0.5f, 6}));
  late->SetHoleTrigger();
  hole->AddMagnet(late);
  EXPECT_TRUE(late->magnetEnable);
  EXPECT_EQ(hole->magnetObject.size(), 1u);
}

TEST_F(MagnetTest, CaptureThrowsTheObstacleTowardTheTriggerCentre) {
  TickByHand();
  Obstacle* obs = AddObstacle(ObstacleSpec().At(eng::Vec3{1.5f, 0.5f, 0}));
  obs->GetRigidbody()->SetVelocity({0, 0, 5});
  hole->AddMagnet(obs);
  const eng::Vec3 v = obs->GetRigidbody()->velocity();
  // Impulse (centre - position) on a mass of 1; the forward speed is gone.
  const eng::Vec3 expected = hole->triggerCollider->bounds().center - eng::Vec3(1.5f, 0.5f, 0);
  EXPECT_NEAR(v.x, expected.x, 1e-4f);
  EXPECT_NEAR(v.y, expected.y, 1e-4f);
  EXPECT_NEAR(v.z, expected.z, 1e-4f);
  EXPECT_LT(v.x, 0);
}

TEST_F(MagnetTest, SceneryIsNeverFlungUpward) {
  TickByHand();
  struct Case {
    int score;
    float up, after;
  } cases[] = {{0, 3, -3}, {0, -2, -2}, {1, 3, 3}};
  for (const Case& c : cases) {
    Obstacle* obs = AddObstacle(ObstacleSpec().Score(c.score));
    hole->AddMagnet(obs);
    obs->GetRigidbody()->SetVelocity({1, c.up, 2});
    hole->MagnetEffect(0.1f);
    EXPECT_EQ(obs->GetRigidbody()->velocity(), eng::Vec3(1, c.after, 2)) << c.score << " " << c.up;
    hole->magnetObject.clear();
  }
}

TEST_F(MagnetTest, APullIsWeakenedByAFullTopGaugeAndStrengthenedByLevel) {
  TickByHand();
  struct Case {
    int level, sub;
    float k;
  } cases[] = {{0, 0, 1.0f}, {1, 3, 1.3f}, {2, 26, 0.6f}};
  float base = 0;
  for (const Case& c : cases) {
    SetGrowth(c.level, c.sub);
    // In the air, so no ground contact mixes in.
    Obstacle* obs = AddObstacle(ObstacleSpec().At(eng::Vec3{3, 2, 0}));
    obs->GetRigidbody()->SetUseGravity(false);
    hole->magnetObject.clear();
    hole->magnetObject.emplace_back(obs);
    hole->MagnetEffect(0.1f);
    Frames(1, scene.time().fixedDeltaTime);
    const float dvx = obs->GetRigidbody()->velocity().x;
    EXPECT_LT(dvx, 0) << c.level;
    if (c.k == 1.0f) base = dvx;
    EXPECT_NEAR(dvx / base, c.k, 0.02f) << c.level;
    obs->gameObject().SetActive(false);
  }
}

TEST_F(MagnetTest, EndMagnetWakesAtTheEndAndTakesWhateverItTouches) {
  EXPECT_FALSE(endMagnet->enabled());
  gm->SetState(GameState::DEATH);
  EXPECT_FALSE(endMagnet->enabled());
  gm->SetState(GameState::END);
  EXPECT_TRUE(endMagnet->enabled());

  Obstacle* big = AddObstacle(ObstacleSpec().At(eng::Vec3{0, 0.5f, -2}).Level(2));
  subMagnet->OnTriggerEnter(ColliderOf(*big));
  ASSERT_EQ(hole->magnetObject.size(), 1u);
  EXPECT_TRUE(big->magnetEnable);
  EXPECT_FALSE(IgnoresRealGround(*big)) << "only pulled, still on the real ground";

  // Behind the hole it is carried along with it; ahead of it, not.
  Obstacle* ahead = AddObstacle(ObstacleSpec().At(eng::Vec3{0, 0.5f, 1}));
  subMagnet->OnTriggerStay(ColliderOf(*big));
  subMagnet->OnTriggerStay(ColliderOf(*ahead));
  EXPECT_EQ(big->transform().parent(), hole->transform().parent());
  EXPECT_EQ(ahead->transform().parent(), &obstacleRoot->transform());
}

}  // namespace
}  // namespace hole_test
