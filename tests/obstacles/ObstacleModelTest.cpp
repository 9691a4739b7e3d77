/*
 * Checks how an obstacle sets itself up and reports on itself: its body's mode, its idle
 * animation, a bomb's rim glow, its validation messages and its template form. Most tests build
 * obstacles through the shared fixture, set their fields directly, run frames and then read the
 * result from the body, animator or material. What the first frame acts on, such as the animator
 * or the score type, has to be set before that frame runs. Materials come from a temporary asset
 * folder, and since the asset root and cache are static, they are switched before and after each
 * test.
 */
#include <gtest/gtest.h>

#include <set>

#include "ObstacleFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/Util.h"
#include "obstacles/Obstacle.h"

namespace {

using testing_support::WriteFile;

// Supplies two small materials that differ in shader and rim amount, so a test can tell which
// renderers the bomb pulse picks.
class ObstacleModelTest : public ObstacleSceneTest {
 protected:
  void SetUp() override {
    ObstacleSceneTest::SetUp();
    eng::Resources::SetRoot(assets.path());
    // Emptied so that a material cached under an earlier root cannot answer for the same path in
    // the temporary folder.
    eng::Resources::ClearCache();
    WriteFile(assets / "Theme/Object.mat.json",
              R"({"shader": "Toon/Object", "floats": {"_RimAmount": 0.5}})");
    WriteFile(assets / "Theme/Jelly.mat.json",
              R"({"shader": "Toon/Jelly", "floats": {"_RimAmount": 0.75}})");
  }
  // Drops what was loaded from the temporary folder as well as the root, or a later test in the
  // same process could still be handed these materials.
  void TearDown() override {
    eng::Resources::ClearCache();
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  }

  // The material path is relative to the asset root and leaves out the ending: "Theme/Object"
  // stands for Theme/Object.mat.json.
  static eng::MeshRenderer* AddRenderer(eng::GameObject& obj, const std::string& material) {
    auto* r = obj.AddComponent<eng::MeshRenderer>();
    r->SetMeshName("Cube");
    r->SetMaterialPath(material);
    return r;
  }

  testing_support::TempDir assets;
};

// Activation turns a body dynamic except for two kinds: a PARTITON piece, which stands until it is
// broken loose, and a TRANSLATE obstacle, which moves by a set offset. Rotation stays frozen in
// either case; activation alone does not let an obstacle topple.
TEST_F(ObstacleModelTest, StartsDormantAndActivationFreesOnlyFreeStandingKinds) {
  struct Case {
    ObstacleUnitType unit;
    ObstacleTriggerType trigger;
    bool dynamicOnceActive;
  };
  const Case cases[] = {
      {ObstacleUnitType::STATIC, ObstacleTriggerType::NONE, true},
      {ObstacleUnitType::MOVEMENT, ObstacleTriggerType::CHASE, true},
      {ObstacleUnitType::STATIC, ObstacleTriggerType::AVOID, true},
      {ObstacleUnitType::PARTITON, ObstacleTriggerType::NONE, false},
      {ObstacleUnitType::STATIC, ObstacleTriggerType::TRANSLATE, false},
  };
  float z = 0;
  for (const Case& c : cases) {
    // Earlier boxes stay in the scene, so each case moves 3 further along z to keep the 1 deep
    // boxes apart.
    Obstacle* obs = MakeObstacle("Box", 0, z += 3);
    obs->unitType = c.unit;
    obs->triggerType = c.trigger;
    eng::Rigidbody* body = obs->GetRigidbody();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(obs->active);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_TRUE(body->freezeRotation());

    obs->SetActive();
    EXPECT_TRUE(obs->active);
    EXPECT_EQ(body->isKinematic(), !c.dynamicOnceActive) << static_cast<int>(c.unit);
    EXPECT_TRUE(body->freezeRotation());
  }
}

TEST_F(ObstacleModelTest, PieceStartsFallingAndBreaksLooseOnce) {
  Obstacle* base = MakeObstacle("Base", 0, 5);
  base->unitType = ObstacleUnitType::PARTITON;
  Obstacle* piece = MakeObstacle("Piece", 0, 6);
  piece->unitType = ObstacleUnitType::PARTITON;
  // Cleared by hand, so that finding it true after one frame shows that the piece sets it while
  // starting up.
  piece->isFalling = false;
  piece->SetPartitionParent(base);
  Frames(1);
  EXPECT_TRUE(piece->isFalling);

  // Nothing is called on the piece itself: the base's event reaches it through the parent link set
  // above, after a frame has let the piece start.
  base->onPartitionBreak.Raise();
  eng::Rigidbody* body = piece->GetRigidbody();
  EXPECT_TRUE(piece->isPartitionBreak);
  EXPECT_FALSE(body->isKinematic());
  EXPECT_FALSE(body->freezeRotation());

  // Made kinematic again so that a second break would show: if PartitionBreak did its work twice,
  // the body would turn dynamic once more.
  body->SetIsKinematic(true);
  piece->PartitionBreak();
  EXPECT_TRUE(body->isKinematic()) << "a second break changes nothing";
}

// Both pieces are broken loose and activated over the same floor, and only the animator differs.
// The piece without one keeps isFalling true although it has ground beneath it, so the flag says
// nothing about the ground for such pieces.
TEST_F(ObstacleModelTest, PieceWithoutAnimatorHasNoGroundProbe) {
  Obstacle* piece = MakeObstacle("Piece", 0, 5);
  piece->unitType = ObstacleUnitType::PARTITON;
  Obstacle* animated = MakeObstacle("Animated Piece", 3, 5);
  animated->unitType = ObstacleUnitType::PARTITON;
  animated->anim.Reset(animated->gameObject().AddComponent<eng::Animator>());
  Play();
  Frames(1);
  piece->PartitionBreak();
  animated->PartitionBreak();
  piece->SetActive();
  animated->SetActive();
  RunFor(1.0f);
  EXPECT_TRUE(piece->isFalling) << "nothing probes for its ground";
  EXPECT_FALSE(animated->isFalling) << "its probe found the floor";
}

TEST_F(ObstacleModelTest, RandomIdleRestartsTheCurrentStateAtARandomPoint) {
  std::vector<eng::Animator*> animators;
  for (int i = 0; i < 60; ++i) {
    // Gives x from -5 to 4 and a z that grows by 2 per walker, so no two boxes overlap.
    Obstacle* obs = MakeObstacle("Walker", static_cast<float>(i % 10) - 5, 2.0f * i);
    auto* animator = obs->gameObject().AddComponent<eng::Animator>();
    animator->defaultState = "Idle";
    obs->anim.Reset(animator);
    animators.push_back(animator);
  }
  Frames(1);
  std::set<int> values;
  std::set<float> times;
  for (eng::Animator* animator : animators) {
    const int random = animator->GetInteger("Random");
    EXPECT_GE(random, 0);
    EXPECT_LE(random, 2);
    values.insert(random);
    EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "Idle");
    const float t = animator->GetCurrentStateInfo(0).startNormalizedTime;
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 1.0f);
    times.insert(t);
  }
  // If the three values are equally likely, sixty draws miss one of them less than once in ten
  // billion runs, so a failure here points to the draw and not to bad luck.
  EXPECT_EQ(values.size(), 3u);
  // Leaves room for a few walkers to draw the same start time, while still failing if they start
  // in step.
  EXPECT_GT(times.size(), 50u);
}

// Adding scenery elsewhere, even before them, never changes what the obstacles drew:
// each draws from a stream of its own, keyed by where it sits in the scene.
TEST_F(ObstacleModelTest, ScenerySetUpFirstLeavesEveryObstaclesIdleDrawAlone) {
  // Returns each walker's Random value and start time in creation order. Reseeding with 7 and
  // removing the walkers at the end give each call the same starting point, so only the amount of
  // scenery differs between calls.
  auto draws = [&](int sceneryCount) {
    scene.random().Seed(7);
    for (int i = 0; i < sceneryCount; ++i) {
      // Stands at x 40 to 49, clear of the walkers at -5 to 4. Its name contains "Walker" so that
      // the clean-up below removes it too.
      Obstacle* far = MakeObstacle("Far Walker", 40.0f + static_cast<float>(i % 10), 2.0f * i);
      far->anim.Reset(far->gameObject().AddComponent<eng::Animator>());
    }
    std::vector<eng::Animator*> animators;
    for (int i = 0; i < 30; ++i) {
      Obstacle* obs = MakeObstacle("Walker", static_cast<float>(i % 10) - 5, 2.0f * i);
      animators.push_back(obs->gameObject().AddComponent<eng::Animator>());
      obs->anim.Reset(animators.back());
    }
    Frames(1);
    std::vector<std::pair<int, float>> out;
    for (eng::Animator* a : animators)
      out.emplace_back(a->GetInteger("Random"), a->GetCurrentStateInfo(0).startNormalizedTime);
    // Loops over a copy, because destroying a root takes it out of the scene's own list during the
    // loop. The name test spares the fixture's manager, ground and hole.
    for (eng::Transform* root : std::vector<eng::Transform*>(scene.RootTransforms()))
      if (root->gameObject().name().find("Walker") != std::string::npos)
        scene.DestroyImmediate(&root->gameObject());
    return out;
  };
  const auto alone = draws(0);
  // The scenery is created before the walkers, so with one shared stream its draws would shift
  // theirs, and by a different amount for 25 objects than for 3.
  EXPECT_EQ(draws(25), alone);
  EXPECT_EQ(draws(3), alone);
}

TEST_F(ObstacleModelTest, BombRimPulsesOnItsOwnObjectMaterialsOnly) {
  struct Case {
    StageTheme theme;
    const char* rim;
  };
  const Case cases[] = {
      {StageTheme::T1, "#FF9090"}, {StageTheme::T2, "#870000"}, {StageTheme::T3, "#870000"}};
  float z = 0;
  for (const Case& c : cases) {
    gm->stageTheme = c.theme;
    Obstacle* bomb = MakeObstacle("Bomb", 0, z += 5);
    bomb->obstacleType = ObstacleScoreType::BOMB;
    eng::MeshRenderer* body = AddRenderer(bomb->gameObject(), "Theme/Object");
    // The two children are counterexamples: the fuse is active but uses another shader, and the
    // hidden object has the right material but is inactive. Neither may get a material of its own.
    eng::GameObject* fuse = scene.CreateObject("Fuse", &bomb->transform());
    eng::MeshRenderer* jelly = AddRenderer(*fuse, "Theme/Jelly");
    eng::GameObject* hidden = scene.CreateObject("Hidden", &bomb->transform());
    eng::MeshRenderer* off = AddRenderer(*hidden, "Theme/Object");
    hidden->SetActive(false);
    Frames(1);

    ASSERT_TRUE(body->hasOwnMaterial());
    EXPECT_EQ(body->material()->GetColor("_RimColor"), Util::ToColor(c.rim));
    EXPECT_FALSE(jelly->hasOwnMaterial());
    EXPECT_FALSE(off->hasOwnMaterial());
    // The material file defines only _RimAmount, so a _RimColor found here could only come from
    // the pulse writing to the shared material instead of the bomb's copy.
    const auto shared = eng::Resources::Load<eng::Material>("Theme/Object");
    EXPECT_FALSE(shared->HasProperty("_RimColor")) << "the shared asset keeps its look";
  }
}

TEST_F(ObstacleModelTest, BombRimPulseGoesOutAndBackThenRests) {
  Obstacle* bomb = MakeObstacle("Bomb", 0, 5);
  bomb->obstacleType = ObstacleScoreType::BOMB;
  eng::MeshRenderer* body = AddRenderer(bomb->gameObject(), "Theme/Object");
  Frames(1);
  const auto rim = [&] { return body->material()->GetFloat("_RimAmount"); };
  // A cycle lasts 1.5 s: half a second from 0.5 down to 0.3, half a second back, and half a second
  // at rest. So 2.0 s lies 0.5 s into the second cycle and reads 0.3 again.
  const struct {
    float at;
    float amount;
  } expected[] = {{0.5f, 0.3f}, {1.0f, 0.5f}, {1.5f, 0.5f}, {2.0f, 0.3f}, {2.5f, 0.5f}};
  float now = 0;
  for (const auto& e : expected) {
    // The table holds times since the start while RunFor takes a span, so going from 1.0 to 1.5
    // runs 0.5 s.
    RunFor(e.at - now);
    now = e.at;
    EXPECT_NEAR(rim(), e.amount, 0.02f) << "at " << e.at << " s";
  }
}

TEST_F(ObstacleModelTest, ValidateNamesObjectPathAndField) {
  // An empty mentions list marks a sound setup. Otherwise exactly one problem is expected, and its
  // text has to contain each listed part.
  struct Case {
    const char* what;
    int level;
    ObstacleUnitType unit;
    size_t waypoints;
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {"sound static", 2, ObstacleUnitType::STATIC, 0, {}},
      {"sound walker", 0, ObstacleUnitType::MOVEMENT, 2, {}},
      {"level above 2", 3, ObstacleUnitType::STATIC, 0, {"Course/Crate", "unitLevel", "3"}},
      {"negative level", -1, ObstacleUnitType::STATIC, 0, {"unitLevel", "-1"}},
      {"walker with one waypoint",
       1,
       ObstacleUnitType::MOVEMENT,
       1,
       {"Course/Crate", "movementPath", "1 waypoints", "at least 2"}},
      {"walker without path", 1, ObstacleUnitType::MOVEMENT, 0, {"movementPath", "0 waypoints"}},
  };
  eng::GameObject* course = scene.CreateObject("Course");
  for (const Case& c : cases) {
    Obstacle* obs = MakeObstacle("Crate", 0, 5, &course->transform());
    obs->unitLevel = c.level;
    obs->unitType = c.unit;
    // Only the number of waypoints matters here, so they keep their default contents.
    obs->movementPath.resize(c.waypoints);
    const std::vector<std::string> problems = obs->Validate();
    if (c.mentions.empty()) {
      EXPECT_TRUE(problems.empty()) << c.what << ": " << problems.front();
    } else {
      ASSERT_EQ(problems.size(), 1u) << c.what;
      for (const std::string& m : c.mentions)
        EXPECT_NE(problems[0].find(m), std::string::npos) << c.what << ": " << problems[0];
    }
    scene.DestroyImmediate(&obs->gameObject());
  }
}

TEST_F(ObstacleModelTest, WalkerWithTooShortAPathStandsStill) {
  Obstacle* walker = MakeObstacle("Walker", 0, 5);
  walker->unitType = ObstacleUnitType::MOVEMENT;
  // A walk begins by applying the first waypoint's offset, so if this one started, z would jump
  // from 5 to 8.
  walker->movementPath = {PathWay{{0, 0, 3}, 1, 0}};
  Play();
  Frames(1);
  walker->SetActive();
  RunFor(1);
  EXPECT_NEAR(Position(*walker).z, 5, 1e-3);
}

// The saved text is compared character for character, so the literal has to match the writer's key
// order, indentation and number format, and a field left out here must be left out on saving too.
// The piece names its base by object name, and loading turns that into a pointer to the base's
// Obstacle.
TEST_F(ObstacleModelTest, TemplateFieldsLoadAndSaveUnchanged) {
  const std::string json = R"({
  "name": "Structure",
  "children": [
    {
      "name": "Base",
      "components": [
        {
          "type": "Obstacle",
          "obstacleType": 1,
          "unitType": 1,
          "unitLevel": 2,
          "destroyEffect": "Particles/Pop",
          "gravityScale": 3,
          "autoScale": false,
          "triggerType": 3,
          "triggerZOffset": -4,
          "triggerEndOffset": [4, 0, 0],
          "groundLayer": 256,
          "animIdleEvent": "Idle",
          "movementPath": [
            {
              "Pos": [0, 0, 5],
              "Duration": 1,
              "Delay": 0.5
            }
          ],
          "autoScaleValue": [1, 2, 3]
        }
      ]
    },
    {
      "name": "Piece",
      "components": [
        {
          "type": "Obstacle",
          "unitType": 1,
          "partitionParent": "Base"
        }
      ]
    }
  ]
}
)";
  eng::GameObject* root = eng::Instantiate(scene, *eng::Template::Parse(json, "inline"));
  auto* base = root->Find("Base")->GetComponent<Obstacle>();
  auto* piece = root->Find("Piece")->GetComponent<Obstacle>();
  EXPECT_EQ(base->ObstacleType(), ObstacleScoreType::SAFE);
  EXPECT_EQ(base->UnitType(), ObstacleUnitType::PARTITON);
  EXPECT_EQ(base->Level(), 2);
  EXPECT_EQ(base->TriggerType(), ObstacleTriggerType::TRANSLATE);
  EXPECT_EQ(base->TriggerEndOffset(), eng::Vec3(4, 0, 0));
  EXPECT_FALSE(base->GetAutoScale());
  ASSERT_EQ(base->movementPath.size(), 1u);
  EXPECT_FLOAT_EQ(base->movementPath[0].Delay, 0.5f);
  EXPECT_EQ(piece->GetPartitionParent(), base);
  EXPECT_EQ(eng::TemplateText(eng::SaveTemplate(*root)), json);
}

}  // namespace
