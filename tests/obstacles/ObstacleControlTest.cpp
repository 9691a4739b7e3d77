/*
 * Tests the registry that sorts a stage's obstacles by level, activates a level's obstacles when
 * the hole reaches it, and switches off those that fall too far. Each test first adjusts the
 * obstacles laid out in SetUp(), then creates the registry, and then raises level changes or runs
 * frames. The authoring commands that reorder children and set gravity are covered too, including
 * their refusal to act on a stage with problems.
 */
#include <gtest/gtest.h>

#include "ObstacleFixture.h"
#include "engine/physics/Rigidbody.h"
#include "obstacles/Obstacle.h"
#include "obstacles/ObstacleControl.h"

namespace {

// A stage root holding an obstacle container (the registry's object) with
// obstacles of every level, one of them switched off and one nested in a group,
// and an obstacle beside the container that the registry covers too.
class ObstacleControlTest : public ObstacleSceneTest {
 protected:
  void SetUp() override {
    ObstacleSceneTest::SetUp();
    stage = scene.CreateObject("Stage");
    container = scene.CreateObject("Obstacles", &stage->transform());
    // The z values of A0, B1 and C2 are 3, 1 and 2, so creation order differs from z order and
    // sorting has something to do.
    a0 = Add("A0", 0, ObstacleScoreType::SAFE, 3);
    b1 = Add("B1", 1, ObstacleScoreType::SAFE, 1);
    c2 = Add("C2", 2, ObstacleScoreType::SAFE, 2);
    d0 = Add("D0", 0, ObstacleScoreType::NONE, 4);
    bomb0 = Add("Bomb0", 0, ObstacleScoreType::BOMB, 5);
    off1 = Add("Off1", 1, ObstacleScoreType::SAFE, 6);
    off1->gameObject().SetActive(false);
    eng::GameObject* group = scene.CreateObject("Group", &container->transform());
    nested0 = Add("Nested0", 0, ObstacleScoreType::SAFE, 7, &group->transform());
    // Its parent is the stage, not the container, which separates what the registry covers for
    // play from what the authoring commands touch.
    beside0 = Add("Beside0", 0, ObstacleScoreType::SAFE, 8, &stage->transform());
  }

  Obstacle* Add(const std::string& name, int level, ObstacleScoreType type, float z,
                eng::Transform* parent = nullptr) {
    Obstacle* obs = MakeObstacle(name, 0, z, parent ? parent : &container->transform());
    obs->unitLevel = level;
    obs->obstacleType = type;
    return obs;
  }
  // Called by each test once levels and types are set, because the registry's lists are already
  // read straight after it is added.
  ObstacleControl* Registry() { return container->AddComponent<ObstacleControl>(); }
  // The event carries no level, so holeLevel must be written before it is raised.
  void ReachLevel(int level) {
    gm->holeLevel = level;
    gm->OnChangeHoleLevel.Raise();
  }
  // Lists direct children only, so an obstacle inside "Group" shows up as its group's name.
  std::vector<std::string> ChildOrder() const {
    std::vector<std::string> names;
    for (eng::Transform* t : container->transform().children())
      names.push_back(t->gameObject().name());
    return names;
  }

  eng::GameObject* stage = nullptr;
  eng::GameObject* container = nullptr;
  Obstacle *a0, *b1, *c2, *d0, *bomb0, *off1, *nested0, *beside0;
};

TEST_F(ObstacleControlTest, SortsByLevelAndCountsSafeOnesSwitchedOffIncluded) {
  ObstacleControl* registry = Registry();
  ASSERT_EQ(registry->obstacles.size(), 3u);
  // Level 0 holds A0, D0, Bomb0, Nested0 and Beside0, five in all, but only three are SAFE: the
  // NONE and BOMB ones are listed without being counted. Level 1 counts Off1 although it is
  // switched off.
  EXPECT_EQ(registry->obstacles[0].size(), 5u);
  EXPECT_EQ(registry->obstacles[1].size(), 2u);
  EXPECT_EQ(registry->obstacles[2].size(), 1u);
  EXPECT_EQ(registry->obstacles[0][3].Get(), nested0) << "hierarchy order, depth first";
  EXPECT_EQ(registry->obstacles[0][4].Get(), beside0) << "hierarchy order, depth first";
  EXPECT_EQ(registry->GetAllSafeObstacle(0), 3);
  EXPECT_EQ(registry->GetAllSafeObstacle(1), 2);
  EXPECT_EQ(registry->GetAllSafeObstacle(2), 1);
  // A level without a list, above or below the known range, counts as 0.
  EXPECT_EQ(registry->GetAllSafeObstacle(3), 0);
  EXPECT_EQ(registry->GetAllSafeObstacle(-1), 0);
}

TEST_F(ObstacleControlTest, StageOfLevelZeroOnlyHasTwoEmptyLists) {
  for (Obstacle* obs : {b1, c2, off1}) obs->unitLevel = 0;
  ObstacleControl* registry = Registry();
  // The lists for levels 1 and 2 exist even when nothing is in them.
  ASSERT_EQ(registry->obstacles.size(), 3u);
  EXPECT_TRUE(registry->obstacles[1].empty());
  EXPECT_TRUE(registry->obstacles[2].empty());
  EXPECT_EQ(registry->GetAllSafeObstacle(1), 0);
  // The three SAFE obstacles of level 0 are joined by B1, C2 and Off1, which makes six.
  EXPECT_EQ(registry->GetAllSafeObstacle(0), 6);
}

TEST_F(ObstacleControlTest, ActivatesEachLevelWhenTheHoleReachesIt) {
  Registry();
  ReachLevel(0);
  for (Obstacle* obs : {a0, d0, bomb0, nested0, beside0})
    EXPECT_TRUE(obs->active) << obs->gameObject().name();
  for (Obstacle* obs : {b1, c2, off1}) EXPECT_FALSE(obs->active) << obs->gameObject().name();
  // Activation also hands the body over to physics: A0 is no longer kinematic, while C2 stays
  // kinematic until its level comes.
  EXPECT_FALSE(a0->GetRigidbody()->isKinematic());
  EXPECT_TRUE(c2->GetRigidbody()->isKinematic());

  ReachLevel(1);
  EXPECT_TRUE(b1->active);
  EXPECT_FALSE(off1->active) << "switched off when its level came";
  EXPECT_FALSE(c2->active);

  // Switching the object on later does not make up for the missed activation, since reaching level
  // 2 goes through that level's list alone.
  off1->gameObject().SetActive(true);
  ReachLevel(2);
  EXPECT_TRUE(c2->active);
  EXPECT_FALSE(off1->active) << "its level is never visited again";
}

TEST_F(ObstacleControlTest, StageStartedAtLevelOneNeverActivatesLevelZero) {
  Registry();
  // Only the level just reached is activated, not those below it, so a stage that starts at level
  // 1 leaves its level 0 obstacles inactive.
  ReachLevel(1);
  ReachLevel(2);
  for (Obstacle* obs : {a0, d0, nested0, beside0})
    EXPECT_FALSE(obs->active) << obs->gameObject().name();
  EXPECT_TRUE(b1->active);
  EXPECT_TRUE(c2->active);
}

TEST_F(ObstacleControlTest, DestroyedStageNoLongerListens) {
  Registry();
  EXPECT_EQ(gm->OnChangeHoleLevel.SubscriberCount(), 1u);
  scene.DestroyImmediate(stage);
  EXPECT_EQ(gm->OnChangeHoleLevel.SubscriberCount(), 0u);
  // Raising the event after the stage is gone would call into a destroyed registry if the
  // subscription had outlived it.
  ReachLevel(0);
}

TEST_F(ObstacleControlTest, ObstacleOfAnUnknownLevelIsReportedNotListed) {
  Obstacle* odd = Add("Odd", 4, ObstacleScoreType::SAFE, 9);
  ObstacleControl* registry = Registry();
  for (const auto& [level, list] : registry->obstacles)
    for (const auto& ref : list) EXPECT_NE(ref.Get(), odd) << "listed under " << level;
  // An obstacle that is in no list stays inactive even when the hole reaches its own level number;
  // Validate() is what brings it to light, with its path and the value.
  ReachLevel(4);
  EXPECT_FALSE(odd->active);
  const std::vector<std::string> problems = registry->Validate();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("Stage/Obstacles/Odd"), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("unitLevel is 4"), std::string::npos) << problems[0];
}

TEST_F(ObstacleControlTest, SortZOrdersChildrenByWorldZ) {
  ObstacleControl* registry = Registry();
  a0->transform().SetPosition({0, 1, 3.0f});
  b1->transform().SetPosition({0, 1, 1.0f});
  c2->transform().SetPosition({0, 1, 2.0f});
  // This puts the group at world z -1, ahead of B1 at 1, C2 at 2 and A0 at 3. The group is sorted
  // by its own position and Nested0 stays inside it.
  container->transform().Find("Group")->SetLocalPosition({0, 0, -1});
  EXPECT_TRUE(registry->SortZ().empty());
  EXPECT_EQ(ChildOrder(),
            (std::vector<std::string>{"Group", "B1", "C2", "A0", "D0", "Bomb0", "Off1"}));
}

TEST_F(ObstacleControlTest, SetAllAutoGravityScaleSkipsSceneryAndSwitchedOff) {
  ObstacleControl* registry = Registry();
  for (Obstacle* obs : {a0, b1, c2, d0, bomb0, off1, nested0}) obs->autoScaleValue = {1, 2, 3};
  // An empty result means that no problem was found and the values were applied.
  EXPECT_TRUE(registry->SetAllAutoGravityScale().empty());
  EXPECT_FLOAT_EQ(a0->gravityScale, 5);
  EXPECT_FLOAT_EQ(b1->gravityScale, 75);
  // B1 is at level 1 and its scale matches the entry at index 1 of {1, 2, 3}, which is 2.
  EXPECT_EQ(b1->transform().localScale(), eng::Vec3(2));
  EXPECT_FLOAT_EQ(c2->gravityScale, 300);
  // A bomb gets the same value as a SAFE obstacle of its level; only type NONE is left alone as
  // scenery.
  EXPECT_FLOAT_EQ(bomb0->gravityScale, 5);
  EXPECT_FLOAT_EQ(nested0->gravityScale, 5);
  EXPECT_FLOAT_EQ(d0->gravityScale, 1) << "scenery keeps its values";
  EXPECT_EQ(d0->transform().localScale(), eng::Vec3(1));
  EXPECT_FLOAT_EQ(off1->gravityScale, 1) << "switched off";
  EXPECT_FLOAT_EQ(beside0->gravityScale, 1) << "outside the registry's own object";
}

TEST_F(ObstacleControlTest, AuthoringCommandsChangeNothingOnABadStage) {
  ObstacleControl* registry = Registry();
  // A0 is made ready for scaling, so its gravity staying at 1 shows that the command stopped, not
  // that it had nothing to do.
  a0->autoScaleValue = {1, 2, 3};
  Obstacle* walker = Add("Walker", 1, ObstacleScoreType::SAFE, -5);
  walker->unitType = ObstacleUnitType::MOVEMENT;
  // A moving obstacle with a single path point is the second problem, beside C2's level of 7. At z
  // -5 the walker would also move to the front if SortZ() went ahead.
  walker->movementPath.resize(1);
  c2->unitLevel = 7;
  const std::vector<std::string> before = ChildOrder();

  // Both commands run while this list is being built, before the first check. Each must report the
  // same two problems in hierarchy order, C2 before the walker added after it.
  for (const std::vector<std::string>& problems :
       {registry->SortZ(), registry->SetAllAutoGravityScale()}) {
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("Stage/Obstacles/C2: Obstacle.unitLevel is 7"), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("Stage/Obstacles/Walker: Obstacle.movementPath"), std::string::npos)
        << problems[1];
  }
  EXPECT_EQ(ChildOrder(), before);
  EXPECT_FLOAT_EQ(a0->gravityScale, 1);
}

}  // namespace

namespace {

TEST_F(ObstacleControlTest, ObstaclesPushedOffTheRoadAreSwitchedOffOnceFarBelow) {
  Registry();
  // The two heights lie one unit to either side of the limit, so a single frame must switch off A0
  // and leave B1 on.
  a0->transform().SetPosition({0, ObstacleControl::kFallOutHeight - 1, 3});
  b1->transform().SetPosition({0, ObstacleControl::kFallOutHeight + 1, 1});
  Frames(1);
  EXPECT_FALSE(a0->gameObject().activeSelf());
  EXPECT_TRUE(b1->gameObject().activeSelf());

  // Brought back onto the road and switched on again, it is checked afresh.
  a0->transform().SetPosition({0, 0, 3});
  a0->gameObject().SetActive(true);
  Frames(1);
  EXPECT_TRUE(a0->gameObject().activeSelf());

  // Obstacles found on the road before still follow a group that sinks under them,
  // and one swallowed meanwhile is passed over.
  scene.DestroyImmediate(&b1->gameObject());
  // The swallowed one's place in the list of versions goes to a newcomer that moves: the
  // watch must find its obstacle gone, never read what was freed.
  eng::GameObject* newcomer = scene.CreateObject("newcomer");
  (void)newcomer->transform().VersionSlot();
  // The newcomer is moved as far down as the group but is no obstacle, so it must stay on.
  newcomer->transform().SetPosition({0, 2 * ObstacleControl::kFallOutHeight, 0});
  // Only the parent moves; Nested0's local position is unchanged, so the check has to notice a
  // change of world height that comes from above it in the hierarchy.
  nested0->transform().parent()->SetPosition({0, 2 * ObstacleControl::kFallOutHeight, 0});
  Frames(1);
  EXPECT_TRUE(newcomer->activeSelf());
  EXPECT_FALSE(nested0->gameObject().activeSelf());
  // A0 and C2 did not sink with the group, so switching off Nested0 must not spread to them.
  EXPECT_TRUE(a0->gameObject().activeSelf());
  EXPECT_TRUE(c2->gameObject().activeSelf());
}

}  // namespace
