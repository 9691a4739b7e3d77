/*
 * Checks what happens to obstacles from touching the hole to being swallowed. Most tests call the
 * trigger callbacks directly and then step frames, so the outcome doesn't depend on physics
 * timing. Entering the hole captures an obstacle by switching which ground it collides with;
 * entering the consumer registers it, and a later frame removes it, scores it and plays its effect
 * and haptics. Haptics are recorded globally and the gauge lives in the game manager, so looped
 * cases clear or re-read them. The last fixture lets real physics run the whole path.
 */
#include <gtest/gtest.h>

#include "HoleRig.h"
#include "engine/input/Haptics.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "hole/Hole.h"
#include "hole/HoleTrigger.h"
#include "obstacles/Obstacle.h"

namespace hole_test {
namespace {

constexpr int kSafe = 1;
constexpr int kBomb = 2;
constexpr int kNone = 0;
constexpr int kTranslate = 3;

// Adds obstacles that are already registered with the consumer, so a test needs just one more
// frame to see them swallowed.
class SwallowTest : public HoleRig {
 protected:
  // A dormant obstacle at height y inside the consuming trigger.
  Obstacle* Registered(float y, float mass = 1, int level = 0, int score = kSafe,
                       const std::string& effect = "") {
    Obstacle* obs = AddObstacle(ObstacleSpec()
                                    .At(eng::Vec3{0, y, 0})
                                    .Level(level)
                                    .Score(score)
                                    .Effect(effect)
                                    .Mass(mass)
                                    .Dormant());
    consumer->OnTriggerEnter(ColliderOf(*obs));
    return obs;
  }
  float ConsumerY() const { return consumer->transform().position().y; }
  const std::vector<eng::HapticPattern>& Played() { return eng::Haptics::Get().played(); }
  // Effects are children of one root while they show and leave it when they return to the pool, so
  // the child count is the number on display.
  size_t EffectsShown() const { return effects->transform().childCount(); }
};

// Capture and release swap which of the two grounds the obstacle ignores. Release isn't a plain
// undo: a new obstacle ignores neither ground, but a released one ignores the cut-out.
TEST_F(SwallowTest, CaptureMovesAnObstacleOntoTheCutOutGroundAndReleaseMovesItBack) {
  Obstacle* obs = AddObstacle(ObstacleSpec());
  EXPECT_FALSE(IgnoresRealGround(*obs));
  EXPECT_FALSE(IgnoresCutOut(*obs));

  hole->OnTriggerEnter(ColliderOf(*obs));
  EXPECT_TRUE(IgnoresRealGround(*obs));
  EXPECT_FALSE(IgnoresCutOut(*obs));
  EXPECT_EQ(obs->transform().parent(), &moveParent->transform());
  EXPECT_TRUE(obs->magnetEnable);
  ASSERT_EQ(hole->magnetObject.size(), 1u);

  // Gives the obstacle some motion, so the zero velocity checked after release shows that release
  // stops it.
  obs->GetRigidbody()->SetVelocity({1, 2, 3});
  hole->OnTriggerExit(ColliderOf(*obs));
  EXPECT_FALSE(IgnoresRealGround(*obs));
  EXPECT_TRUE(IgnoresCutOut(*obs));
  EXPECT_EQ(obs->transform().parent(), &obstacleRoot->transform());
  EXPECT_FALSE(obs->magnetEnable);
  EXPECT_TRUE(hole->magnetObject.empty());
  EXPECT_EQ(obs->GetRigidbody()->velocity(), eng::Vec3(0, 0, 0));
}

// Leaving releases an obstacle only if it has a score type and the game is in PLAY. Each case
// breaks one of these conditions, and the captured state must survive the exit.
TEST_F(SwallowTest, LeavingKeepsTheObstacleCapturedOutsidePlayAndForScenery) {
  struct Case {
    const char* name;
    int score;
    GameState state;
  } cases[] = {{"scenery", kNone, GameState::PLAY}, {"after the end line", kSafe, GameState::END}};
  for (const Case& c : cases) {
    gm->SetState(c.state);
    Obstacle* obs = AddObstacle(ObstacleSpec().Score(c.score));
    hole->OnTriggerEnter(ColliderOf(*obs));
    hole->OnTriggerExit(ColliderOf(*obs));
    EXPECT_TRUE(IgnoresRealGround(*obs)) << c.name;
    EXPECT_FALSE(IgnoresCutOut(*obs)) << c.name;
    EXPECT_EQ(obs->transform().parent(), &moveParent->transform()) << c.name;
  }
}

TEST_F(SwallowTest, AnObstacleAboveTheHolesLevelIsLeftStanding) {
  // The hole is at level 1 and the obstacle at level 2, so entering changes neither its
  // collisions, its parent nor the magnet list.
  SetGrowth(1, 0);
  Obstacle* obs = AddObstacle(ObstacleSpec().Level(2));
  hole->OnTriggerEnter(ColliderOf(*obs));
  EXPECT_FALSE(IgnoresRealGround(*obs));
  EXPECT_EQ(obs->transform().parent(), &obstacleRoot->transform());
  EXPECT_TRUE(hole->magnetObject.empty());
  EXPECT_FALSE(obs->magnetEnable);
}

TEST_F(SwallowTest, ATranslatingObstacleIsScoredOnceTippedAndRemoved) {
  Obstacle* obs = AddObstacle(ObstacleSpec().At(eng::Vec3{1.5f, 0.5f, 0.5f}).Trigger(kTranslate));
  hole->OnTriggerEnter(ColliderOf(*obs));
  // A second contact must not score again: gauge and points both stay at 1.
  hole->OnTriggerEnter(ColliderOf(*obs));
  EXPECT_EQ(gm->GetHoleSubLevel(), 1);
  EXPECT_EQ(gm->GetHolePoint(), 1);
  EXPECT_TRUE(obs->GetHoleTrigger());
  // This kind of obstacle bypasses the magnet. It is scored and its explosion starts inside the
  // enter call, before any frame has run.
  EXPECT_TRUE(hole->magnetObject.empty());
  eng::GameObject& obj = obs->gameObject();
  EXPECT_TRUE(obj.Find("Effect/Explosion")->activeSelf());
  RunFor(0.15f);
  const eng::Vec3 tilted = eng::EulerFromQuat(obj.transform().rotation());
  EXPECT_TRUE(tilted.x != 0 || tilted.z != 0);
  EXPECT_TRUE(obj.Find("Model")->activeSelf());
  RunFor(0.25f);
  // The model is hidden by about 0.4 s, but the object itself stays active for roughly two more
  // seconds, which keeps its explosion child alive until the whole object is switched off.
  EXPECT_FALSE(obj.Find("Model")->activeSelf());
  EXPECT_TRUE(obj.activeSelf());
  RunFor(2.0f);
  EXPECT_FALSE(obj.activeSelf());
  EXPECT_EQ(gm->GetHoleSubLevel(), 1);
}

TEST_F(SwallowTest, ATranslatingObstacleTooDeepForTheHoleVanishesWithoutTipping) {
  Obstacle* obs =
      AddObstacle(ObstacleSpec().At(eng::Vec3{0, 0.5f, 3}).Level(1).Trigger(kTranslate));
  // Stretches the collider to 10 along z, too deep for the hole, which selects the branch without
  // tipping: the model disappears inside the enter call and the rotation stays untouched.
  ColliderOf(*obs).SetSize({1, 1, 10});
  const eng::Quat before = obs->transform().rotation();
  hole->OnTriggerEnter(ColliderOf(*obs));
  // Another level: not scored, still removed.
  EXPECT_EQ(gm->GetHoleSubLevel(), 0);
  EXPECT_FALSE(obs->gameObject().Find("Model")->activeSelf());
  EXPECT_EQ(obs->transform().rotation(), before);
  RunFor(2.1f);
  EXPECT_FALSE(obs->gameObject().activeSelf());
}

// Two separate conditions end an obstacle: its top is below the trigger, or its magnet budget has
// run out. A lighter mass runs out sooner: at 0.1 one frame is enough even 5 units up, while mass
// 1 at 0.2 survives. Neither condition applies to an obstacle that was never registered.
TEST_F(SwallowTest, ConsumedWhenSunkBelowTheTriggerOrWhenTheMagnetBudgetIsSpent) {
  struct Case {
    const char* name;
    float height;  // of the obstacle's top over the trigger
    float mass;
    bool registered, consumed;
  } cases[] = {
      {"still above", 0.2f, 1, true, false},
      {"sunk", -0.1f, 1, true, true},
      {"budget spent", 5, 0.1f, true, true},
      {"budget spent but never fell in", -3, 0.05f, false, false},
  };
  for (const Case& c : cases) {
    eng::Haptics::Get().ClearRecord();
    // The gauge carries over between cases, starting at 0, 0, 1 and 2, so each case compares with
    // its own starting value.
    const int gauge = gm->GetHoleSubLevel();
    Obstacle* obs = AddObstacle(
        ObstacleSpec().At(eng::Vec3{0, ConsumerY() + c.height - 0.5f, 0}).Mass(c.mass).Dormant());
    if (c.registered) consumer->OnTriggerEnter(ColliderOf(*obs));
    EXPECT_EQ(obs->GetHoleTrigger(), c.registered) << c.name;
    Frames(1);
    EXPECT_EQ(!obs->gameObject().activeSelf(), c.consumed) << c.name;
    EXPECT_EQ(gm->GetHoleSubLevel(), gauge + (c.consumed ? 1 : 0)) << c.name;
    EXPECT_EQ(Played(), c.consumed ? std::vector{eng::HapticPattern::MediumImpact}
                                   : std::vector<eng::HapticPattern>{})
        << c.name;
  }
}

TEST_F(SwallowTest, WhatFallsInTwiceIsSwallowedOnce) {
  Obstacle* obs = Registered(ConsumerY() - 2);
  consumer->OnTriggerEnter(ColliderOf(*obs));
  // Registering twice keeps one entry; a duplicate could otherwise be scored twice in the same
  // frame.
  EXPECT_EQ(consumer->obstacles.size(), 1u);
  Frames(1);
  EXPECT_EQ(gm->GetHoleSubLevel(), 1);
}

// Removal, effect and score follow different rules. A lower-level obstacle is removed with neither
// effect nor score, and after the end line a matching one still shows its effect but leaves the
// gauge alone.
TEST_F(SwallowTest, OnlyObstaclesOfTheHolesLevelScoreAndOnlyInPlay) {
  WriteEffect("Effects/Pop", 0.5f);
  struct Case {
    const char* name;
    int holeLevel, level;
    GameState state;
    size_t effects;
    int gauge;
  } cases[] = {
      {"same level in play", 1, 1, GameState::PLAY, 1, 1},
      {"lower level", 1, 0, GameState::PLAY, 0, 0},
      {"same level after the end line", 0, 0, GameState::END, 1, 0},
  };
  for (const Case& c : cases) {
    gm->SetState(c.state);
    SetGrowth(c.holeLevel, 0);
    // Clears the remembered effect so that each case starts a new run and the thinning of repeats
    // can't hide its effect.
    consumer->lastEffect.clear();
    Obstacle* obs = Registered(ConsumerY() - 2, 1, c.level, kSafe, "Effects/Pop");
    Frames(1);
    EXPECT_FALSE(obs->gameObject().activeSelf()) << c.name;
    EXPECT_EQ(EffectsShown(), c.effects) << c.name;
    EXPECT_EQ(gm->GetHoleSubLevel(), c.gauge) << c.name;
    // The effect lasts 0.5 s, so 0.6 s is enough for it to finish and be returned.
    RunFor(0.6f);
    EXPECT_EQ(EffectsShown(), 0u) << c.name << ": effects go back to the pool";
  }
}

TEST_F(SwallowTest, ARunOfTheSameEffectShowsItOnTheFirstSecondFourthAndSixth) {
  WriteEffect("Effects/Pop", 0.5f);
  WriteEffect("Effects/Bang", 0.5f);
  // All six are swallowed in the same frame. Showing numbers 1, 2, 4 and 6 gives four effects,
  // while the gauge still counts all six.
  for (int i = 0; i < 6; ++i) Registered(ConsumerY() - 2, 1, 0, kSafe, "Effects/Pop");
  Frames(1);
  EXPECT_EQ(EffectsShown(), 4u);
  EXPECT_EQ(gm->GetHoleSubLevel(), 6);
  // A different effect breaks the run.
  Registered(ConsumerY() - 2, 1, 0, kSafe, "Effects/Bang");
  Registered(ConsumerY() - 2, 1, 0, kSafe, "Effects/Bang");
  Frames(1);
  // The four earlier effects are still showing after one more frame, and the new run shows its
  // first and second: 4 + 2 = 6.
  EXPECT_EQ(EffectsShown(), 6u);
  EXPECT_EQ(consumer->lastEffect, "Effects/Bang");
}

// The loss is an integer fifth of the maximum, and the gauge doesn't drop below zero: 17 / 5 = 3
// turns 2 into 0 and 5 into 2, while 4 / 5 = 0 leaves 2 as it was.
TEST_F(SwallowTest, ABombTakesAFifthOfTheGaugeMaximumAndFlashesTheHole) {
  struct Case {
    const char* name;
    int max, gauge, after;
    bool haptics;
  } cases[] = {
      {"fifth of 17 is 3", 17, 2, 0, true},
      {"fifth of 4 is 0", 4, 2, 2, true},
      {"haptics switched off", 17, 5, 2, false},
  };
  const eng::Color shared = model->sharedMaterial()->GetColor(Hole::kMainColor);
  for (const Case& c : cases) {
    // Lets the previous case's flashes finish, so they can't mix with the colours sampled below.
    RunFor(0.5f);
    eng::Haptics::Get().ClearRecord();
    save->haptics = c.haptics;
    SetGrowth(0, c.gauge, c.max);
    const int point = gm->GetHolePoint();
    int gaugeNotes = 0;
    // Subscribed after SetGrowth, so only the swallow is counted. One notification is expected
    // even when the fifth is 0 and the gauge keeps its value.
    auto sub = gm->OnChangeHoleSubLevel.Subscribe([&] { ++gaugeNotes; });
    Registered(ConsumerY() - 2, 1, 0, kBomb);
    Frames(1);
    EXPECT_EQ(gm->GetHoleSubLevel(), c.after) << c.name;
    EXPECT_EQ(gm->GetHolePoint(), point) << c.name;
    EXPECT_EQ(gaugeNotes, 1) << c.name;
    EXPECT_EQ(Played(), c.haptics ? std::vector{eng::HapticPattern::Failure}
                                  : std::vector<eng::HapticPattern>{})
        << c.name;
    // Two flashes of 0.1 s on, 0.1 s off, on this hole's own material only.
    const auto colorAt = [&] { return model->material()->GetColor(Hole::kMainColor); };
    // The samples fall near 0.05, 0.15, 0.25 and 0.45 s, close to the middle of each phase and
    // then after the last one, so being a frame off doesn't matter.
    RunFor(0.05f);
    EXPECT_EQ(colorAt(), hole->hitColor) << c.name;
    RunFor(0.1f);
    EXPECT_EQ(colorAt(), hole->defaultColor) << c.name;
    RunFor(0.1f);
    EXPECT_EQ(colorAt(), hole->hitColor) << c.name;
    RunFor(0.2f);
    EXPECT_EQ(colorAt(), hole->defaultColor) << c.name;
  }
  // A change to the shared material would recolour whatever else uses it, so its colour must be
  // the same as before the loop.
  EXPECT_EQ(model->sharedMaterial()->GetColor(Hole::kMainColor), shared);
}

TEST_F(SwallowTest, SafeSwallowsPulseOnlyWithHapticsOn) {
  save->haptics = false;
  Registered(ConsumerY() - 2);
  Frames(1);
  // Switching haptics off silences the pulse but doesn't affect scoring.
  EXPECT_EQ(gm->GetHoleSubLevel(), 1);
  EXPECT_TRUE(Played().empty());
}

// The whole path with real physics: the hole drives over two obstacles; the one of
// its level drops through the cut-out and is swallowed, the larger one stands.
class SwallowRunTest : public HoleRig {
 protected:
  void Populate() override {
    small = AddObstacle(ObstacleSpec().At(eng::Vec3{0, 0.5f, 4}).Level(0));
    large = AddObstacle(ObstacleSpec().At(eng::Vec3{0, 0.5f, 12}).Level(2));
  }
  Obstacle* small = nullptr;
  Obstacle* large = nullptr;
};

TEST_F(SwallowRunTest, TheHoleSwallowsItsLevelAndPassesUnderWhatIsTooLarge) {
  // At speed 4 for 5 seconds the hole can cover about 20 units, enough to pass both obstacles at z
  // 4 and z 12.
  gm->holeSpeed = 4;
  RunFor(5);
  EXPECT_FALSE(small->gameObject().activeSelf());
  EXPECT_EQ(gm->GetHoleSubLevel(), 1);
  EXPECT_TRUE(large->gameObject().activeSelf());
  // The large obstacle must not sink or be dragged along, so both its height and its z are checked
  // after the hole has passed.
  EXPECT_NEAR(large->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(large->transform().position().z, 12, 0.05f);
  EXPECT_FALSE(IgnoresRealGround(*large));
}

}  // namespace
}  // namespace hole_test
