#include <gtest/gtest.h>

#include "ObstacleFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "obstacles/SplitArea.h"

namespace {

// A divider 4 wide (half-width 2) from Z 20 to Z 30, and a hole of size 2 (a = 1).
class SplitAreaTest : public ObstacleSceneTest {
 protected:
  void SetUp() override {
    ObstacleSceneTest::SetUp();
    eng::GameObject* divider = scene.CreateObject("Divider");
    divider->transform().SetPosition({0, 0.5f, 25});
    divider->transform().SetLocalScale({4, 1, 10});
    auto* body = divider->AddComponent<eng::MeshRenderer>();
    body->SetMeshName("Cube");
    divider->AddComponent<eng::BoxCollider>()->SetIsTrigger(true);
    area = divider->AddComponent<SplitArea>();
    area->rend.Reset(body);
    ASSERT_FLOAT_EQ(gm->GetHoleSize(), 2);
  }
  // Places the hole and runs the frame in which the divider checks it.
  void HoleAt(float x, float z) {
    PlaceHole({x, 0, z});
    Frames(1);
  }
  void Untouched() { gm->SetSplitMode(SplitMode::RIGHT, 99); }

  SplitArea* area = nullptr;
};

TEST_F(SplitAreaTest, BoundaryWidensAsTheHoleReachesTheDivider) {
  struct Step {
    float x;
    float z;
    SplitMode mode;
    float width;
  };
  Untouched();
  HoleAt(-1, 18.5f);
  EXPECT_EQ(gm->splitMode, SplitMode::RIGHT) << "still out of reach: nothing is set";
  EXPECT_FLOAT_EQ(gm->splitWidth, 99);
  EXPECT_FLOAT_EQ(area->minZ, 20);
  EXPECT_FLOAT_EQ(area->maxZ, 30);

  const Step steps[] = {
      {-1, 19, SplitMode::LEFT, 1},  // a half-size before: the centre stays off
      {-1, 19.5f, SplitMode::LEFT, 1.5f},
      {-1, 20, SplitMode::LEFT, 2},  // from its start: the whole hole stays off
      {-1, 25, SplitMode::LEFT, 2},
      {-1, 30.5f, SplitMode::LEFT, 2},  // still over the end by less than a half-size
      {0, 26, SplitMode::LEFT, 2},      // the centre line counts as left
      {0.5f, 26, SplitMode::RIGHT, 2},
  };
  for (const Step& s : steps) {
    HoleAt(s.x, s.z);
    EXPECT_EQ(gm->splitMode, s.mode) << "z " << s.z;
    EXPECT_FLOAT_EQ(gm->splitWidth, s.width) << "z " << s.z;
  }
}

TEST_F(SplitAreaTest, PassedDividerResetsTheSplitAndStops) {
  HoleAt(-1, 25);
  HoleAt(-1, 31);
  EXPECT_EQ(gm->splitMode, SplitMode::NONE);
  EXPECT_FLOAT_EQ(gm->splitWidth, 0);
  Untouched();
  HoleAt(-1, 25);
  EXPECT_EQ(gm->splitMode, SplitMode::RIGHT) << "a finished divider never acts again";
  EXPECT_FLOAT_EQ(gm->splitWidth, 99);
}

TEST_F(SplitAreaTest, CheckRunsOutsidePlayToo) {
  gm->SetState(GameState::READY);
  HoleAt(-1, 25);
  EXPECT_EQ(gm->splitMode, SplitMode::LEFT);
}

}  // namespace
