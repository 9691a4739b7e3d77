/*
 * Runs obstacles through time and checks how they react to the hole, walk a path, probe for
 * ground, fall and yield to the magnet. A reaction arms once the game is in PLAY, the obstacle is
 * active, its negative offset has been reached and the hole's level is high enough. Arming records
 * a direction or start position, and later steps follow that record instead of the hole. Tests
 * therefore place the hole, run a frame or two to arm, and only then measure. Animations are
 * checked by counting the triggers in the animator's history.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ObstacleFixture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animation.h"
#include "engine/render/Animator.h"
#include "hole/Hole.h"
#include "obstacles/Obstacle.h"

namespace {

class ObstacleMotionTest : public ObstacleSceneTest {
 protected:
  // An activated obstacle in a run that has started, its behaviours running.
  Obstacle* Live(const std::string& name, float x, float z,
                 ObstacleTriggerType trigger = ObstacleTriggerType::NONE) {
    Obstacle* obs = MakeObstacle(name, x, z);
    obs->triggerType = trigger;
    // Activation picks the body's mode from the trigger type, so the type has to be set first:
    // TRANSLATE stays kinematic, while the other kinds used here turn dynamic.
    obs->SetActive();
    return obs;
  }
  static eng::Animator* Animate(Obstacle& obs) {
    auto* animator = obs.gameObject().AddComponent<eng::Animator>();
    obs.anim.Reset(animator);
    return animator;
  }
  // Counts over the animator's whole history, so the numbers expected later in a test are running
  // totals and not new calls since the last check.
  static int Triggers(const eng::Animator& animator, const std::string& name) {
    const auto& h = animator.history();
    return static_cast<int>(std::count_if(h.begin(), h.end(), [&](const auto& call) {
      return call.kind == eng::Animator::Call::Kind::SetTrigger && call.name == name;
    }));
  }
};

TEST_F(ObstacleMotionTest, ReactionArmsOnlyWithNegativeOffsetAndLargeEnoughHole) {
  struct Case {
    const char* what;
    float offset;
    int holeLevel;
    int unitLevel;
    float holeZ;  // relative to the obstacle
    bool armed;
  };
  // The hole's z has to reach the obstacle's z plus the offset. With the obstacle at 40 and an
  // offset of -5 the line is at 35: a hole at 36 or 35 arms it, one at 34 does not. Zero and
  // positive offsets leave it unarmed even with the hole past the obstacle. The hole's level must
  // also be at least the obstacle's.
  const Case cases[] = {
      {"hole within reach", -5, 0, 0, -4, true},
      {"hole exactly at the offset", -5, 0, 0, -5, true},
      {"hole still too far", -5, 0, 0, -6, false},
      {"offset zero, hole past", 0, 0, 0, 1, false},
      {"positive offset, hole past", 3, 0, 0, 10, false},
      {"hole too small", -5, 0, 1, -4, false},
      {"hole of the obstacle's level", -5, 1, 1, -4, true},
      {"hole above the obstacle's level", -5, 2, 1, -4, true},
  };
  Play();
  for (const Case& c : cases) {
    Obstacle* obs = Live(c.what, 0, 40, ObstacleTriggerType::CHASE);
    obs->triggerZOffset = c.offset;
    gm->holeLevel = c.holeLevel;
    obs->unitLevel = c.unitLevel;
    PlaceHole({5, 1, 40 + c.holeZ});
    Frames(2);
    EXPECT_EQ(obs->ptEnable, c.armed) << c.what;
    scene.DestroyImmediate(&obs->gameObject());
  }
}

// The hole stands at z 20 from the start, well past the arming line at 5, so distance is never
// what holds the reaction back. The conditions are checked on each frame and not just when the
// hole passes, which is why a later level-up still arms it.
TEST_F(ObstacleMotionTest, ReactionWaitsForPlayActivationAndALaterLevelUp) {
  Obstacle* obs = MakeObstacle("Runner", 0, 10);
  obs->triggerType = ObstacleTriggerType::AVOID;
  obs->triggerZOffset = -5;
  obs->unitLevel = 1;
  PlaceHole({0, 1, 20});
  gm->holeLevel = 1;
  Frames(2);
  EXPECT_FALSE(obs->ptEnable) << "dormant, not in play";
  Play();
  Frames(2);
  EXPECT_FALSE(obs->ptEnable) << "still dormant";

  obs->SetActive();
  gm->holeLevel = 0;
  Frames(2);
  EXPECT_FALSE(obs->ptEnable) << "hole too small, though past";
  gm->holeLevel = 1;
  Frames(1);
  EXPECT_TRUE(obs->ptEnable) << "the passed hole has reached its level";
}

// Both obstacles arm, as ptEnable shows, but a trigger type of NONE neither fires the reaction
// animation nor moves. An armed flag alone therefore does not mean that an obstacle is reacting.
TEST_F(ObstacleMotionTest, ReactionAnimationOnlyForReactingKinds) {
  Play();
  Obstacle* chaser = Live("Chaser", -3, 10, ObstacleTriggerType::CHASE);
  Obstacle* still = Live("Still", 3, 10, ObstacleTriggerType::NONE);
  for (Obstacle* obs : {chaser, still}) {
    obs->triggerZOffset = -5;
    obs->triggerAnimEvent = "Surprise";
  }
  eng::Animator* chaserAnim = Animate(*chaser);
  eng::Animator* stillAnim = Animate(*still);
  PlaceHole({0, 1, 8});
  Frames(2);
  EXPECT_TRUE(chaser->ptEnable);
  EXPECT_TRUE(still->ptEnable);
  EXPECT_EQ(Triggers(*chaserAnim, "Surprise"), 1);
  EXPECT_EQ(Triggers(*stillAnim, "Surprise"), 0);
  EXPECT_EQ(Position(*still), eng::Vec3(3, 1, 10)) << "NONE never moves";
}

TEST_F(ObstacleMotionTest, ChaseAndAvoidKeepTheirFirstDirectionAndSpeed) {
  struct Case {
    ObstacleTriggerType type;
    float factor;
    float sign;  // towards the hole or away from it
  };
  const Case cases[] = {{ObstacleTriggerType::CHASE, 0.6f, 1},
                        {ObstacleTriggerType::AVOID, 0.4f, -1}};
  gm->holeSpeed = 10;
  Play();
  for (const Case& c : cases) {
    Obstacle* obs = Live("Runner", 0, 40, c.type);
    obs->triggerZOffset = -6;
    // The hole lies lower than the obstacle's centre: the flattened direction is shorter than 1.
    PlaceHole({3, 0, 36});
    Frames(1);
    ASSERT_TRUE(obs->ptEnable);
    // From the centre (0, 1, 40) to the hole (3, 0, 36) is (3, -1, -4), about 5.10 long. Dropping
    // y after normalizing leaves a length of about 0.98, so a chaser covers 10 * 0.6 * 0.98, or
    // about 5.9, in one second. Normalizing again after flattening would make it faster than
    // expected here.
    const eng::Vec3 toHole = glm::normalize(eng::Vec3(3, -1, -4));
    const eng::Vec3 dir = eng::Vec3(toHole.x, 0, toHole.z) * c.sign;
    EXPECT_NEAR(obs->ptDir.x, dir.x, 1e-4);
    EXPECT_NEAR(obs->ptDir.z, dir.z, 1e-4);
    EXPECT_EQ(obs->ptDir.y, 0);

    PlaceHole({-8, 0, 10});  // moving the hole does not turn it
    // Taken after the arming frame, so that only the timed second counts.
    const eng::Vec3 before = Position(*obs);
    RunFor(1);
    const eng::Vec3 moved = Position(*obs) - before;
    const eng::Vec3 expected = dir * 10.0f * c.factor;
    EXPECT_NEAR(moved.x, expected.x, 0.05) << static_cast<int>(c.type);
    EXPECT_NEAR(moved.z, expected.z, 0.05) << static_cast<int>(c.type);
    scene.DestroyImmediate(&obs->gameObject());
  }
}

TEST_F(ObstacleMotionTest, ChaseAndAvoidStayWithinTheGroundBand) {
  gm->holeSpeed = 10;
  Play();
  Obstacle* avoider = Live("Avoider", 7, 40, ObstacleTriggerType::AVOID);
  Obstacle* chaser = Live("Chaser", -7, 44, ObstacleTriggerType::CHASE);
  avoider->triggerZOffset = chaser->triggerZOffset = -5;
  PlaceHole({0, 1, 40});  // level with the avoider: it travels straight along X
  Frames(1);
  PlaceHole({-30, 1, 0});
  // Without a bound, four seconds would take the avoider from x 7 to 23 and the chaser from -7 to
  // about 13.8, both past the limit of 9. The chaser's z meanwhile falls from 44 to about 32.
  RunFor(4);
  // Half the ground's width less the obstacle's own width.
  const float limit = kGroundWidth / 2 - 1;
  EXPECT_NEAR(Position(*avoider).x, limit, 1e-4);
  EXPECT_NEAR(Position(*avoider).z, 40, 1e-3) << "Z is not bounded, and it had none to go";
  EXPECT_NEAR(Position(*chaser).x, limit, 1e-4) << "a chaser overshoots the hole to the edge";
  EXPECT_LT(Position(*chaser).z, 36) << "and keeps going along the course";
}

TEST_F(ObstacleMotionTest, TranslateArrivesAfterHalfASecondAndStays) {
  Play();
  Obstacle* obs = Live("Sign", 2, 40, ObstacleTriggerType::TRANSLATE);
  obs->triggerZOffset = -5;
  // The offset is relative to where the obstacle stands when it arms: x 2 plus 4 ends at 6,
  // passing 4 at half time.
  obs->triggerEndOffset = {4, 0, 0};
  EXPECT_TRUE(obs->GetRigidbody()->isKinematic());
  PlaceHole({0, 1, 36});
  Frames(1);
  ASSERT_TRUE(obs->ptEnable);
  EXPECT_EQ(obs->ptStartPos, eng::Vec3(2, 1, 40));
  RunFor(0.25f);
  EXPECT_NEAR(Position(*obs).x, 4, 0.15);
  RunFor(0.25f);
  EXPECT_NEAR(Position(*obs).x, 6, 1e-4);
  RunFor(1);
  // Compared exactly, because the obstacle must stop on its target without drifting or starting
  // again.
  EXPECT_EQ(Position(*obs), eng::Vec3(6, 1, 40));
}

TEST_F(ObstacleMotionTest, ReactionMakesNoStepsUnderTheMagnet) {
  Play();
  Obstacle* obs = Live("Sign", 2, 40, ObstacleTriggerType::TRANSLATE);
  obs->triggerZOffset = -5;
  obs->triggerEndOffset = {4, 0, 0};
  PlaceHole({0, 1, 36});
  Frames(1);
  // Taken one frame into a half-second move, with most of the way still to go, so a further step
  // would show.
  obs->SetMagnet();
  const eng::Vec3 held = Position(*obs);
  RunFor(1);
  EXPECT_EQ(Position(*obs), held);
}

// A waypoint is an offset, a duration and a delay. The duration and delay belong to the leg that
// leads to that waypoint, so those of waypoint 0 apply to the leg that closes the loop.
class WalkerTest : public ObstacleMotionTest {
 protected:
  // Each call replaces animator, which then refers to the latest walker only. The path is set
  // after activation but before any frame runs, so the walk starts with it in place.
  Obstacle* Walker(std::vector<PathWay> path) {
    Obstacle* obs = Live("Walker", 0, 10);
    obs->unitType = ObstacleUnitType::MOVEMENT;
    obs->movementPath = std::move(path);
    animator = Animate(*obs);
    return obs;
  }
  // At 5 units per second the 0.4 allows for 0.08 s of lag.
  void ExpectAt(const Obstacle& obs, const eng::Vec3& where, const char* when) {
    // Each leg ends on the frame whose summed frame times first reach its duration,
    // so the walk falls behind the clock by up to a frame per leg.
    EXPECT_NEAR(glm::length(Position(obs) - where), 0, 0.4) << when;
  }
  // A dot product of 0.999 allows about 2.5 degrees of error.
  static void ExpectFacing(const Obstacle& obs, const eng::Vec3& dir, const char* when) {
    EXPECT_GT(glm::dot(obs.transform().forward(), glm::normalize(dir)), 0.999f) << when;
  }
  eng::Animator* animator = nullptr;
};

TEST_F(WalkerTest, WalksATriangleFacingEachTargetAndLoops) {
  Play();
  // Three legs of 1 s make a loop of 3 s. The checks at 0.5, 1.5, 2.5 and 3.5 s fall in the middle
  // of each leg and then of the first leg again.
  Obstacle* obs = Walker({{{0, 0, 0}, 1, 0}, {{0, 0, 5}, 1, 0}, {{5, 0, 5}, 1, 0}});
  const eng::Vec3 start{0, 1, 10};
  RunFor(0.5f);
  ExpectAt(*obs, start + eng::Vec3(0, 0, 2.5f), "half way up the first leg");
  ExpectFacing(*obs, {0, 0, 1}, "first leg");
  RunFor(1.0f);
  ExpectAt(*obs, start + eng::Vec3(2.5f, 0, 5), "half way along the second leg");
  ExpectFacing(*obs, {1, 0, 0}, "second leg");
  RunFor(1.0f);
  ExpectAt(*obs, start + eng::Vec3(2.5f, 0, 2.5f), "half way back to the start");
  ExpectFacing(*obs, {-1, 0, -1}, "back leg");
  RunFor(1.0f);
  ExpectAt(*obs, start + eng::Vec3(0, 0, 2.5f), "round again");
  EXPECT_EQ(Triggers(*animator, "Run"), 1);
  EXPECT_EQ(Triggers(*animator, "Idle"), 0);
}

TEST_F(WalkerTest, FirstWaypointOffsetMovesTheWalkOnce) {
  Play();
  // The first offset moves the start from x 0 to 2, and the waypoints then count from there:
  // waypoint 1 is at (4, 1, 14) and waypoint 0 at (4, 1, 10). At about 1.5 s the walker is half
  // way between them, at z 12.
  Obstacle* obs = Walker({{{2, 0, 0}, 1, 0}, {{2, 0, 4}, 1, 0}});
  Frames(1);
  ExpectAt(*obs, {2, 1, 10}, "moved by the first offset");
  RunFor(1.5f);
  ExpectAt(*obs, {4, 1, 12}, "half way back to waypoint 0 from the moved start");
}

TEST_F(WalkerTest, PausesOnlyForDelaysOfATenthOrMore) {
  Play();
  // The 0.05 s delay is skipped, so the first leg runs from 0 to 1 s. The pause lasts until 1.5 s,
  // the second leg until 2.5 s and the way back until 3.5 s. The last check, at 4 s, is half way
  // up the first leg again, before a second pause is due.
  Obstacle* obs = Walker({{{0, 0, 0}, 1, 0}, {{0, 0, 5}, 1, 0.05f}, {{5, 0, 5}, 1, 0.5f}});
  const eng::Vec3 start{0, 1, 10};
  RunFor(1.25f);
  ExpectAt(*obs, start + eng::Vec3(0, 0, 5), "pausing at the top before the 0.5 s leg");
  EXPECT_EQ(Triggers(*animator, "Idle"), 1);
  EXPECT_EQ(Triggers(*animator, "Run"), 1);
  RunFor(0.75f);
  EXPECT_EQ(Triggers(*animator, "Run"), 2);
  ExpectAt(*obs, start + eng::Vec3(2.5f, 0, 5), "half way along after the pause");
  RunFor(2);
  ExpectAt(*obs, start + eng::Vec3(0, 0, 2.5f), "no pause before the 0.05 s leg");
  EXPECT_EQ(Triggers(*animator, "Idle"), 1);
  EXPECT_EQ(Triggers(*animator, "Run"), 2);
}

TEST_F(WalkerTest, HoldsStillWhileNotInPlayAndStopsForGoodWhenTaken) {
  const std::vector<PathWay> line{{{0, 0, 0}, 1, 0}, {{0, 0, 10}, 1, 0}};
  Obstacle* obs = Walker(line);
  RunFor(0.5f);
  ExpectAt(*obs, {0, 1, 10}, "waits for the run to start");
  Play();
  RunFor(0.5f);
  // Half a second at 10 units per second gives z 15. Had the time before Play counted, the walker
  // would be near 20.
  ExpectAt(*obs, {0, 1, 15}, "the held clock starts from zero");
  obs->SetMagnet();
  // One frame under the magnet is enough to end the walk, and releasing it does not resume it.
  Frames(1);
  obs->ReleaseMagnet();
  RunFor(0.5f);
  EXPECT_NEAR(Position(*obs).z, 15, 0.2) << "released, it still walks no more";

  Obstacle* other = Walker(line);
  // Moved aside before its first frame, so that it starts its walk from here, clear of the first
  // walker.
  other->transform().SetPosition({5, 1, 10});
  RunFor(0.25f);
  other->SetHoleTrigger();
  const float z = Position(*other).z;
  RunFor(0.5f);
  EXPECT_NEAR(Position(*other).z, z, 0.05) << "swallowing ends the walk";
}

TEST_F(ObstacleMotionTest, GroundProbeTracksTheFloorAndFiresFallEvents) {
  Play();
  Obstacle* obs = Live("Crate", 0, 10);
  // Starts as falling so that finding the floor is a change of state, since the landing trigger is
  // expected to fire on that change.
  obs->isFalling = true;
  obs->animIdleEvent = "Land";
  obs->animFallingEvent = "Fall";
  eng::Animator* animator = Animate(*obs);
  RunFor(0.3f);
  EXPECT_FALSE(obs->isFalling);
  EXPECT_EQ(Triggers(*animator, "Land"), 1);

  // The ground ends at x 10, so at 30 the probe finds nothing and the state flips back. Land stays
  // at one call while Fall gets its first.
  obs->transform().SetPosition({30, 1, 10});  // off the ground's side
  RunFor(0.3f);
  EXPECT_TRUE(obs->isFalling);
  EXPECT_EQ(Triggers(*animator, "Fall"), 1);
  EXPECT_EQ(Triggers(*animator, "Land"), 1);
}

TEST_F(ObstacleMotionTest, GroundProbeIgnoresLayersOutsideItsMask) {
  Play();
  Obstacle* obs = Live("Crate", 0, 10);
  // Selects layer 9 while the floor is on layer 8. The mask limits the probe but not the
  // collision, so the box rests at y 1 and still counts as falling.
  obs->groundLayer = 1 << (kGroundLayer + 1);
  RunFor(0.3f);
  EXPECT_TRUE(obs->isFalling);
  EXPECT_NEAR(Position(*obs).y, 1, 0.05) << "it rests on the floor all the same";
}

TEST_F(ObstacleMotionTest, ExtraGravityScalesFallsOnlyWhenItApplies) {
  struct Case {
    const char* what;
    float gravityScale;
    bool magnet;
    float expectedFactor;
  };
  // Extra gravity applies only for a scale above 1 and only without the magnet: a scale of 4 gives
  // about -39 after one second, while 0.5 does not slow the fall and still gives about -9.8.
  const Case cases[] = {
      {"plain gravity", 1, false, 1},
      {"below one", 0.5f, false, 1},
      {"four times", 4, false, 4},
      {"held by the magnet", 4, true, 1},
  };
  Play();
  std::vector<Obstacle*> fallers;
  float x = 40;
  for (const Case& c : cases) {
    Obstacle* obs = Live(c.what, x += 5, 10);  // beyond the ground: nothing to land on
    // Even at four times gravity a fall covers only about 20 in the second, far less than 500.
    obs->transform().SetPosition({x, 500, 10});
    obs->gravityScale = c.gravityScale;
    if (c.magnet) obs->SetMagnet();
    fallers.push_back(obs);
  }
  RunFor(1);
  for (size_t i = 0; i < fallers.size(); ++i) {
    const float vy = fallers[i]->GetRigidbody()->velocity().y;
    EXPECT_NEAR(vy / -9.81f, cases[i].expectedFactor, 0.12f * cases[i].expectedFactor)
        << cases[i].what;
  }
}

TEST_F(ObstacleMotionTest, MagnetTakesAndReleasesWithItsAnimations) {
  Obstacle* obs = Live("Crate", 0, 10);
  obs->animIdleEvent = "Idle";
  obs->animFallingEvent = "Fall";
  eng::Animator* animator = Animate(*obs);
  eng::Rigidbody* body = obs->GetRigidbody();
  obs->SetMagnet();
  EXPECT_TRUE(obs->magnetEnable);
  EXPECT_FALSE(body->freezeRotation());
  EXPECT_EQ(Triggers(*animator, "Fall"), 1);
  obs->ReleaseMagnet();
  EXPECT_FALSE(obs->magnetEnable);
  EXPECT_EQ(Triggers(*animator, "Idle"), 1);
  // Release ends the hold but does not restore the frozen rotation that the obstacle had after
  // activation.
  EXPECT_FALSE(body->freezeRotation());
  EXPECT_FALSE(body->isKinematic());
}

// A piece stays kinematic through activation, so SetMagnet has to free its body as well as its
// rotation. It also reaches up to the Animation on the holder, one level above the piece, and
// disables it.
TEST_F(ObstacleMotionTest, MagnetFreesAPartitionAndStopsItsHolderAnimation) {
  eng::GameObject* holder = scene.CreateObject("Holder");
  auto* legacy = holder->AddComponent<eng::Animation>();
  Obstacle* piece = MakeObstacle("Piece", 0, 10, &holder->transform());
  piece->unitType = ObstacleUnitType::PARTITON;
  piece->SetPartitionParent(MakeObstacle("Base", 0, 12, &holder->transform()));
  piece->SetActive();
  EXPECT_TRUE(piece->GetRigidbody()->isKinematic());
  piece->SetMagnet();
  EXPECT_FALSE(piece->GetRigidbody()->isKinematic());
  EXPECT_FALSE(piece->GetRigidbody()->freezeRotation());
  EXPECT_FALSE(legacy->enabled());
}

TEST_F(ObstacleMotionTest, AutoScaleGravitySetsTheLevelsValues) {
  struct Case {
    const char* what;
    bool autoScale;
    int level;
    ObstacleUnitType unit;
    std::vector<float> scales;
    float gravity;
    float ownScale;
    float holderScale;
  };
  // Levels 0, 1 and 2 give a gravity of 5, 75 and 300, and the level also indexes the scale list,
  // so level 2 of {1, 2, 3} scales by 3. A piece passes its scale to its holder and keeps its own
  // at 1. With two values the scale is left alone, even though level 1 would have an entry. A
  // level of 3 changes nothing.
  const Case cases[] = {
      {"switched off", false, 1, ObstacleUnitType::STATIC, {1, 2, 3}, 1, 1, 1},
      {"level 0", true, 0, ObstacleUnitType::STATIC, {1, 2, 3}, 5, 1, 1},
      {"level 1 piece scales its holder", true, 1, ObstacleUnitType::PARTITON, {1, 2, 3}, 75, 1, 2},
      {"level 2 walker", true, 2, ObstacleUnitType::MOVEMENT, {1, 2, 3}, 300, 3, 1},
      {"two values: gravity only", true, 1, ObstacleUnitType::STATIC, {1, 2}, 75, 1, 1},
      {"level out of range", true, 3, ObstacleUnitType::STATIC, {1, 2, 3}, 1, 1, 1},
  };
  for (const Case& c : cases) {
    eng::GameObject* holder = scene.CreateObject("Holder");
    Obstacle* obs = MakeObstacle("Crate", 0, 10, &holder->transform());
    obs->autoScale = c.autoScale;
    obs->unitLevel = c.level;
    obs->unitType = c.unit;
    obs->autoScaleValue = c.scales;
    obs->SetAutoScaleGravity();
    EXPECT_FLOAT_EQ(obs->gravityScale, c.gravity) << c.what;
    EXPECT_EQ(obs->transform().localScale(), eng::Vec3(c.ownScale)) << c.what;
    EXPECT_EQ(holder->transform().localScale(), eng::Vec3(c.holderScale)) << c.what;
    scene.DestroyImmediate(holder);
  }
}

}  // namespace
