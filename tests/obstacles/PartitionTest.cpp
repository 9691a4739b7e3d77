/*
 * Checks how the pieces of a structure depend on their bases. Each piece points to one base;
 * taking that base with the magnet breaks its pieces loose, while taking a piece frees only that
 * piece. ObstaclePartitionMatch makes these links from a list of bases by position, and leaves
 * them as they are when it finds a problem. Where a test relies on a base freeing its pieces, it
 * links them first and runs a frame before taking the base.
 */
#include <gtest/gtest.h>

#include "ObstacleFixture.h"
#include "engine/physics/Rigidbody.h"
#include "obstacles/Obstacle.h"
#include "obstacles/ObstaclePartitionMatch.h"

namespace {

class PartitionTest : public ObstacleSceneTest {
 protected:
  void SetUp() override {
    ObstacleSceneTest::SetUp();
    holder = scene.CreateObject("Tower");
    match = holder->AddComponent<ObstaclePartitionMatch>();
  }
  // MakeObstacle puts the box on the floor, so the position is set again to allow parts at other
  // heights. Without a base the part hangs on nothing and can act as a base itself.
  Obstacle* Part(const std::string& name, const eng::Vec3& pos, Obstacle* base = nullptr) {
    Obstacle* obs = MakeObstacle(name, 0, 0, &holder->transform());
    obs->transform().SetPosition(pos);
    obs->unitType = ObstacleUnitType::PARTITON;
    obs->SetPartitionParent(base);
    return obs;
  }
  // Both conditions are needed: activation can make a body dynamic, but only breaking loose or the
  // magnet also frees its rotation.
  static bool Loose(const Obstacle& obs) {
    return !obs.GetRigidbody()->isKinematic() && !obs.GetRigidbody()->freezeRotation();
  }

  eng::GameObject* holder = nullptr;
  ObstaclePartitionMatch* match = nullptr;
};

TEST_F(PartitionTest, TakingABaseFreesItsOwnPiecesOnly) {
  Obstacle* baseA = Part("Base A", {0, 1, 0});
  Obstacle* baseB = Part("Base B", {6, 1, 0});
  Obstacle* a1 = Part("A1", {0, 3, 0}, baseA);
  Obstacle* a2 = Part("A2", {0, 5, 0}, baseA);
  Obstacle* b1 = Part("B1", {6, 3, 0}, baseB);
  Obstacle* b2 = Part("B2", {6, 5, 0}, baseB);
  Frames(1);
  for (Obstacle* obs : {baseA, baseB, a1, a2, b1, b2}) obs->SetActive();
  for (Obstacle* obs : {baseA, baseB, a1, a2, b1, b2})
    EXPECT_TRUE(obs->GetRigidbody()->isKinematic()) << "activation leaves structures standing";

  baseA->SetMagnet();
  for (Obstacle* obs : {baseA, a1, a2}) EXPECT_TRUE(Loose(*obs)) << obs->gameObject().name();
  EXPECT_TRUE(a1->isPartitionBreak);
  for (Obstacle* obs : {baseB, b1, b2}) EXPECT_FALSE(Loose(*obs)) << obs->gameObject().name();

  // Fixed again by hand, so that a second break would show as a dynamic body when the base is
  // taken once more.
  a1->GetRigidbody()->SetIsKinematic(true);
  baseA->SetMagnet();
  EXPECT_TRUE(a1->GetRigidbody()->isKinematic()) << "a piece breaks loose once";

  b1->SetMagnet();
  EXPECT_TRUE(Loose(*b1));
  EXPECT_FALSE(Loose(*b2)) << "a piece taken directly frees no other";
  EXPECT_FALSE(Loose(*baseB));
}

TEST_F(PartitionTest, PieceOutlivingItsBaseIsSafe) {
  Obstacle* base = Part("Base", {0, 1, 0});
  Obstacle* piece = Part("Piece", {0, 3, 0}, base);
  Frames(1);
  scene.DestroyImmediate(&piece->gameObject());
  // The destroyed piece was linked to this base, so taking the base has to cope with a listener
  // that is gone. Below, the order is reversed and the base goes first.
  base->SetMagnet();
  Obstacle* other = Part("Other", {0, 3, 0}, base);
  Frames(1);
  scene.DestroyImmediate(&base->gameObject());
  other->SetMagnet();
  EXPECT_TRUE(Loose(*other));
}

TEST_F(PartitionTest, MatchHangsEachPieceOnTheNearestBaseOnTheGround) {
  Obstacle* west = Part("West", {0, 1, 0});
  Obstacle* east = Part("East", {10, 1, 0});
  Obstacle* tall = Part("Tall", {20, 40, 0});
  // A wrong link made on purpose: Match has to clear the parent of a listed base, not just skip
  // it.
  west->SetPartitionParent(east);
  Obstacle* nearWest = Part("Near West", {2, 1, 1});
  Obstacle* nearEast = Part("Near East", {9, 8, 0});
  Obstacle* middle = Part("Middle", {5, 1, 0});
  Obstacle* underTall = Part("Under Tall", {19, 1, 0});
  // The order matters for ties: Middle is 5 from both West and East and goes to East, which is
  // listed later. Under Tall is 1 from Tall on the ground but 39 below it, so counting height
  // would give it to East, 9 away.
  match->baseObject = {west, east, tall};

  EXPECT_TRUE(match->Match().empty());
  EXPECT_EQ(west->GetPartitionParent(), nullptr) << "bases hang on nothing";
  EXPECT_EQ(east->GetPartitionParent(), nullptr);
  EXPECT_EQ(nearWest->GetPartitionParent(), west);
  EXPECT_EQ(nearEast->GetPartitionParent(), east);
  EXPECT_EQ(middle->GetPartitionParent(), east) << "a tie goes to the later base";
  EXPECT_EQ(underTall->GetPartitionParent(), tall) << "height does not count";
}

TEST_F(PartitionTest, MatchChangesNothingOnABrokenStructure) {
  Obstacle* base = Part("Base", {0, 1, 0});
  Obstacle* piece = Part("Piece", {2, 1, 0}, base);
  EXPECT_NE(match->Match(), std::vector<std::string>{}) << "no bases";
  EXPECT_EQ(piece->GetPartitionParent(), base);

  match->baseObject = {base};
  scene.CreateObject("Railing", &holder->transform());
  // Unlinked first, so that a link made in spite of the problem would show.
  piece->SetPartitionParent(nullptr);
  const std::vector<std::string> problems = match->Match();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("Tower/Railing"), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("no Obstacle"), std::string::npos) << problems[0];
  EXPECT_EQ(piece->GetPartitionParent(), nullptr);

  match->baseObject = {};
  const std::vector<std::string> empty = match->Validate();
  // The railing is still under the holder, so the empty base list comes on top of that problem.
  ASSERT_EQ(empty.size(), 2u);
  EXPECT_NE(empty[0].find("Tower: ObstaclePartitionMatch.baseObject is empty"), std::string::npos)
      << empty[0];
}

}  // namespace
