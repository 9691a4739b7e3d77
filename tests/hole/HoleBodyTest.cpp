/*
 * Checks the hole's visible body and the ground under it: resizing, the size indicator, the
 * cut-out mesh, set-up and the keyframe curves that drive the animations. Most tests run on
 * HoleRig, which leaves the hole at size 2 and in play, so expected values start from there. A
 * test calls the hole or the ground directly, lets scene time pass with RunFor where something is
 * animated, then reads transforms, colours and colliders back. HoleSetUpTest places its obstacles
 * through Populate instead, because what it checks is decided before a test body begins.
 */
#include <gtest/gtest.h>

#include "HoleRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/GameManager.h"
#include "hole/GroundControl.h"
#include "hole/Hole.h"
#include "obstacles/Obstacle.h"

namespace hole_test {
namespace {

// The hole widens in x and z only, so the model parent takes the same factor in y: (3, 1, 3) times
// (1, 3, 1) makes the model grow evenly by 3.
eng::Vec3 ModelParentScale(Hole& hole) {
  return hole.modelParent->transform().localScale();
}

using HoleBodyTest = HoleRig;

TEST_F(HoleBodyTest, ShortResizesApplyAtOnceAndLongerOnesFollowTheCurve) {
  hole->HoleRescale(0.05f, 3);
  EXPECT_EQ(hole->transform().localScale(), eng::Vec3(3, 1, 3));
  EXPECT_EQ(ModelParentScale(*hole), eng::Vec3(1, 3, 1));

  // Unlike 0.05 s, 0.1 s is long enough to be animated. The call itself takes the first step, so
  // the size has left 3 before any frame has run.
  hole->HoleRescale(0.1f, 5);
  const float first = hole->transform().localScale().x;
  EXPECT_GT(first, 3);
  EXPECT_LT(first, 5);
  EXPECT_FLOAT_EQ(hole->transform().localScale().y, 1);
  EXPECT_FLOAT_EQ(ModelParentScale(*hole).y, first);
  RunFor(0.2f);
  EXPECT_EQ(hole->transform().localScale(), eng::Vec3(5, 1, 5));
  EXPECT_EQ(ModelParentScale(*hole), eng::Vec3(1, 5, 1));
}

TEST_F(HoleBodyTest, ARestartedResizeGoesOnFromWhereTheSizeIsNow) {
  hole->HoleRescale(1.0f, 6);
  RunFor(0.5f);
  const float midway = hole->transform().localScale().x;
  EXPECT_NEAR(midway, 4, 0.2f);
  hole->HoleRescale(0.5f, 2);
  const float after = hole->transform().localScale().x;
  EXPECT_LT(after, midway);
  EXPECT_GT(after, 2);
  RunFor(1.0f);
  EXPECT_EQ(hole->transform().localScale(), eng::Vec3(2, 1, 2));
}

TEST_F(HoleBodyTest, ResizeFillsTheIndicatorByLevelThirdAndColoursIt) {
  struct Case {
    int level, sub, max;
    float fill;
    eng::Color color;
  } cases[] = {
      {0, 0, 17, 0.0f, {0, 1, 0, 1}}, {0, 17, 17, 1.0f / 3, {0, 1, 0, 1}},
      {1, 5, 10, 0.5f, {0, 0, 1, 1}}, {2, 13, 26, 5.0f / 6, {1, 0, 0, 1}},
      {2, 0, 0, 1.0f, {1, 0, 0, 1}},  // a level without safe obstacles counts as full
  };
  for (const Case& c : cases) {
    // The same maximum goes to all three levels, so it holds whichever level the case sets. The
    // expected fill is (level + sub / max) / 3: level 2 with 13 of 26 gives 2.5 / 3 = 5/6. Each
    // case starts from the fill the one before it left.
    SetGrowth(c.level, c.sub, c.max, c.max, c.max);
    const float from = fill->fillAmount();
    hole->HoleRescale(0.5f, 3);
    RunFor(0.25f);
    // The fill moves linearly in time, half way after half the time.
    EXPECT_NEAR(fill->fillAmount(), from + (c.fill - from) * 0.5f, 0.05f)
        << c.level << " " << c.sub;
    RunFor(0.3f);
    EXPECT_NEAR(fill->fillAmount(), c.fill, 1e-5f) << c.level << " " << c.sub;
    EXPECT_EQ(fill->color, c.color) << c.level;
  }
}

TEST_F(HoleBodyTest, EndAndDeathHideTheIndicatorOtherStatesDoNot) {
  struct Case {
    GameState state;
    bool shown;
  } cases[] = {{GameState::READY, true},
               {GameState::PLAY, true},
               {GameState::END, false},
               {GameState::DEATH, false}};
  for (const Case& c : cases) {
    // Shown again for each case: otherwise DEATH would pass merely because END had already hidden
    // it.
    indicator->SetActive(true);
    gm->SetState(c.state);
    EXPECT_EQ(indicator->activeSelf(), c.shown) << GameStateName(c.state);
  }
}

TEST_F(HoleBodyTest, LevelUpPulseFollowsItsCurveAndKeepsTheLastValue) {
  // Slope 1 at both keys makes this a straight line from 1 to 2, so half the time gives 1.5.
  // Afterwards the scale stays at the last frame's sample, just short of 2, rather than being set
  // to the end value.
  hole->scaleUICurve = KeyframeCurve({{0, 1, 1, 1}, {1, 2, 1, 1}});
  hole->ScaleUILevelUp(1.0f);
  EXPECT_EQ(indicator->transform().localScale(), eng::Vec3(1, 1, 1));
  RunFor(0.5f);
  EXPECT_NEAR(indicator->transform().localScale().x, 1.5f, 0.03f);
  RunFor(1.0f);
  const eng::Vec3 last = indicator->transform().localScale();
  EXPECT_GT(last.x, 1.95f);
  EXPECT_LT(last.x, 2.0f);
  EXPECT_EQ(last.x, last.y);
  EXPECT_EQ(last.z, 1);
  hole->ScaleUILevelUp(1.0f);
  EXPECT_EQ(indicator->transform().localScale(), eng::Vec3(1, 1, 1));
}

TEST_F(HoleBodyTest, GroundWidensWithItsTextureTilingKeptSquare) {
  EXPECT_FLOAT_EQ(ground->GetGroundSize().x, 10);
  EXPECT_FLOAT_EQ(ground->GenerateMap(2), 2);
  EXPECT_EQ(ground->groundObject->transform().localScale(), eng::Vec3(2, 1, 100));
  EXPECT_EQ(ground->groundMaterial->mainTextureScale(), eng::Vec2(1, 375));
  EXPECT_FLOAT_EQ(ground->GetGroundSize().x, 20);
  // The factor is absolute, not multiplied onto the last one: 1 after 2 brings back the width of
  // 10. Tiling along the course is 750 / factor, since wider tiles must also be longer.
  EXPECT_FLOAT_EQ(ground->GenerateMap(1), 1);
  EXPECT_EQ(ground->groundObject->transform().localScale(), eng::Vec3(1, 1, 100));
  EXPECT_EQ(ground->groundMaterial->mainTextureScale(), eng::Vec2(1, 750));
  EXPECT_EQ(ground->GetColliders()[0].Get(), realGround);
  EXPECT_EQ(ground->GetColliders()[1].Get(), endFloor);
}

TEST_F(HoleBodyTest, CutOutGroundIsBuiltOnceWithTheHoleLeftOpen) {
  // Path 0 is the outer square, path 1 the opening. Both shapes only feed the mesh, so they are
  // off once it is built.
  ASSERT_EQ(groundShape->pathCount(), 2);
  EXPECT_EQ(groundShape->GetPath(1), holeShape->GetPath(0));
  EXPECT_FALSE(holeShape->enabled());
  EXPECT_FALSE(groundShape->enabled());
  ASSERT_TRUE(hole->generatedMesh);
  EXPECT_EQ(cutOut->mesh(), hole->generatedMesh);
  const eng::Mesh& mesh = *hole->generatedMesh;
  ASSERT_GT(mesh.triangleCount(), 0u);
  for (size_t t = 0; t < mesh.triangleCount(); ++t) {
    eng::Vec3 centre{0, 0, 0};
    // No triangle's centre may lie in the opening. The outline has 24 straight edges that come as
    // near as 0.5 * cos(7.5 degrees) = 0.496 to the middle, so a limit of 0.45 leaves some slack.
    for (int k = 0; k < 3; ++k) centre += mesh.positions[mesh.indices[t * 3 + k]] / 3.0f;
    EXPECT_GT(glm::length(eng::Vec2(centre.x, centre.z)), 0.45f) << "triangle " << t;
  }
  // The hole outline is taken at the hole shape's own scale.
  holeShape->transform().SetLocalScale({1.5f, 1, 1});
  // The outline's first point is at x 0.5, so it must arrive in the ground shape at 0.75.
  hole->MakeHoleMesh();
  EXPECT_FLOAT_EQ(groundShape->GetPath(1)[0].x, holeShape->GetPath(0)[0].x * 1.5f);
}

TEST_F(HoleBodyTest, SetUpReadsTheModelColour) {
  EXPECT_EQ(hole->defaultColor, eng::Color(0.1f, 0.2f, 0.3f, 1));
}

class HoleSetUpTest : public HoleRig {
 protected:
  // One obstacle for each case set-up meets: on the obstacle layer, inactive, off the layer, and
  // inside the end magnet's box behind the hole. The first frame lasts a whole fixed step, so a
  // magnet that was awake would have the chance to touch the last one.
  void Populate() override {
    onLayer = AddObstacle(ObstacleSpec());
    asleep = AddObstacle(ObstacleSpec().At(eng::Vec3{2, 0.5f, 6}));
    asleep->gameObject().SetActive(false);
    scenery = &AddObstacle(ObstacleSpec().At(eng::Vec3{-2, 0.5f, 6}))->gameObject();
    scenery->SetLayer(0);
    behind = AddObstacle(ObstacleSpec().At(eng::Vec3{0, 0.5f, -3}));
    firstFrame = scene.time().fixedDeltaTime;
  }
  Obstacle* onLayer = nullptr;
  Obstacle* asleep = nullptr;
  eng::GameObject* scenery = nullptr;
  Obstacle* behind = nullptr;
};

TEST_F(HoleSetUpTest, ObstaclesStartOnTheRealGroundOnly) {
  EXPECT_TRUE(IgnoresCutOut(*onLayer));
  EXPECT_FALSE(IgnoresRealGround(*onLayer));
  auto& physics = scene.System<eng::PhysicsWorld>();
  EXPECT_FALSE(physics.GetIgnoreCollision(*scenery->GetComponent<eng::BoxCollider>(), *cutOut));
  // Inactive at set-up: it still meets both grounds until it first meets the hole.
  asleep->gameObject().SetActive(true);
  EXPECT_FALSE(IgnoresCutOut(*asleep));
  EXPECT_FALSE(IgnoresRealGround(*asleep));
  // The end magnet sleeps from the stage's creation, not only from its first frame.
  EXPECT_FALSE(behind->magnetEnable);
  EXPECT_TRUE(hole->magnetObject.empty());
}

TEST(KeyframeCurveTest, HoldsItsEndsAndJoinsKeysSmoothly) {
  EXPECT_EQ(KeyframeCurve().Evaluate(0.5f), 0);
  const KeyframeCurve linear = KeyframeCurve::Linear();
  EXPECT_FLOAT_EQ(linear.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(linear.Evaluate(0.25f), 0.25f);
  EXPECT_FLOAT_EQ(linear.Evaluate(2), 1);
  // Flat tangents ease in and out: the middle is the mean, the quarter below a quarter.
  const KeyframeCurve eased({{1, 4, 0, 0}, {0, 2, 0, 0}});
  // The keys were given out of order and are sorted by time. A quarter of the way gives 2 + 2 *
  // 0.15625 = 2.3125, and NaN yields the first key's value.
  EXPECT_FLOAT_EQ(eased.Evaluate(0.5f), 3);
  EXPECT_LT(eased.Evaluate(0.25f), 2.5f);
  EXPECT_FLOAT_EQ(eased.Evaluate(0), 2);
  EXPECT_FLOAT_EQ(eased.Evaluate(std::numeric_limits<float>::quiet_NaN()), 2);
}

}  // namespace
}  // namespace hole_test
