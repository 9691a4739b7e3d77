/*
 * Loads the shipped templates from the source asset folder and checks that the game can rely on
 * them. The round-trip tests parse the JSON directly, instantiate it and save it again, demanding
 * the same text back. The other stage tests go through the resource loader and look at components,
 * the links between them and the values they carry, while the comparison with the course files is
 * left to the stage-gen program. The stage loops keep adding copies to one scene, so lookups start
 * from the root just returned and not from the scene.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "course/StageCheckPoint.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "hole/GroundControl.h"
#include "hole/Hole.h"
#include "hole/HoleDragInput.h"
#include "hole/HoleSubMagnet.h"
#include "hole/HoleTrigger.h"
#include "hole/VeerManualTranslate.h"
#include "obstacles/Obstacle.h"
#include "obstacles/ObstacleControl.h"
#include "obstacles/ObstaclePartitionMatch.h"
#include "obstacles/SplitArea.h"
#include "stage/StageSimulator.h"
#include "support/SceneFixture.h"

namespace {

namespace fs = std::filesystem;

// Stages are numbered from 1, so loops run up to and including this value. A stage added to the
// assets goes unchecked here until it is raised.
constexpr int kShippedStages = 50;

// Gives paths relative to the asset root, without extension and with forward slashes, the form
// that ExpectRoundTrip takes: Prefabs/A/B.json becomes "Prefabs/A/B". The order is whatever the
// directory walk yields, and a missing folder throws.
std::vector<std::string> TemplatesUnder(const std::string& folder) {
  std::vector<std::string> out;
  const fs::path root = fs::path(HOLE_SOURCE_ASSETS);
  for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
    const std::string name = e.path().filename().string();
    // The extension of "Stone.mat.json" is just ".json", so materials pass the extension test and
    // have to be told apart by the longer suffix.
    if (!e.is_regular_file() || e.path().extension() != ".json" || name.ends_with(".mat.json"))
      continue;
    std::string path = fs::relative(e.path(), root).replace_extension().generic_string();
    out.push_back(path);
  }
  return out;
}

class ShippedStagesTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
    // Cleared after the root changes, so that nothing cached under another root answers for a path
    // in this one.
    eng::Resources::ClearCache();
  }
  void TearDown() override { eng::Resources::ClearCache(); }

  // Returns null when the template does not load, with the reason left in Resources::LastError().
  // Each call instantiates a further copy, and the earlier ones are not removed.
  eng::GameObject* Stage(int n) {
    auto tmpl = eng::Resources::Load<eng::Template>("Stages/" + std::to_string(n));
    if (!tmpl) return nullptr;
    return eng::Instantiate(scene, *tmpl);
  }
};

// An untouched template writes back identical, so authoring commands that load a
// stage, change it and save it leave only their own change in the file.
void ExpectRoundTrip(eng::Scene& scene, const std::string& path) {
  eng::GameObject* holder = scene.CreateObject("Workbench");
  // Switched off before the copy is made, so the template is instantiated beneath an inactive
  // parent from the start.
  holder->SetActive(false);
  // Read straight from disk and not through Resources, so the per-stage fixture below can use this
  // without setting a resource root.
  const fs::path file = fs::path(HOLE_SOURCE_ASSETS) / (path + ".json");
  const std::string text = testing_support::ReadFile(file);
  auto tmpl = eng::Template::Parse(text, file.string());
  eng::GameObject* root = eng::Instantiate(scene, *tmpl, &holder->transform());
  // The comparison is on raw text: a change in key order, spacing or number format fails as surely
  // as a changed value.
  EXPECT_EQ(eng::TemplateText(eng::SaveTemplate(*root)), text) << path;
}

TEST_F(ShippedStagesTest, EveryPrefabAndEffectLoadsAndSavesBackUnchanged) {
  std::vector<std::string> all;
  for (const char* folder : {"Prefabs", "Particles"}) {
    auto found = TemplatesUnder(folder);
    all.insert(all.end(), found.begin(), found.end());
  }
  // Keeps the test from passing on nothing if a folder is emptied or the filter starts dropping
  // files.
  ASSERT_GE(all.size(), 40u);
  for (const std::string& path : all) ExpectRoundTrip(scene, path);
}

// One case per stage: the fifty stages are large, and apart they check in parallel.
class ShippedStageRoundTripTest : public testing_support::SceneTest,
                                  public ::testing::WithParamInterface<int> {};

TEST_P(ShippedStageRoundTripTest, TheStageLoadsAndSavesBackUnchanged) {
  ExpectRoundTrip(scene, "Stages/" + std::to_string(GetParam()));
}

// Range leaves out its end, hence the + 1. The name function lets a single stage be picked by a
// test filter, as in "Stage7" for parameter 7.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedStageRoundTripTest,
                         ::testing::Range(1, kShippedStages + 1),
                         [](const auto& param) { return "Stage" + std::to_string(param.param); });

TEST_F(ShippedStagesTest, TheCommittedAssetsAreWhatTheCourseFilesMake) {
  std::string command = std::string(HOLE_TEST_BIN_DIR) + "/stage-gen --check";
#ifdef __SANITIZE_ADDRESS__
  // Generating all fifty stages takes minutes under the sanitizers; a few stages
  // that between them use every kind of item stand in for the rest here.
  testing_support::TempDir courses;
  const fs::path source = fs::path(HOLE_TEST_SOURCE_DIR) / "tools" / "courses";
  for (const char* n : {"1", "5", "24", "50"})
    fs::copy_file(source / (std::string(n) + ".json"), courses / (std::string(n) + ".json"));
  // The temporary folder is declared at function scope, so the copied courses still exist when the
  // command runs below.
  command += " --courses " + courses.path().string();
#endif
  // A non-zero exit and a command that cannot be started both fail here.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(ShippedStagesTest, EachStageHasThePartsTheGameReads) {
  for (int n = 1; n <= kShippedStages; ++n) {
    SCOPED_TRACE("stage " + std::to_string(n));
    eng::GameObject* stage = Stage(n);
    ASSERT_NE(stage, nullptr) << eng::Resources::LastError();
    EXPECT_NE(stage->GetComponent<StageSimulator>(), nullptr);
    for (const char* path :
         {"Ground/Ground", "Ground/Ground Out", "Enviroment", "Check Point/End/Model/Floor"})
      EXPECT_NE(stage->Find(path), nullptr) << path;
    EXPECT_NE(stage->Find("Enviroment")->GetComponentInChildren<eng::Renderer>(), nullptr);

    auto* ground = stage->GetComponentInChildren<GroundControl>();
    ASSERT_NE(ground, nullptr);
    EXPECT_NE(ground->GetColliders()[0].Get(), nullptr);
    EXPECT_NE(ground->GetColliders()[1].Get(), nullptr);

    Hole* hole = stage->GetComponentInChildren<Hole>();
    ASSERT_NE(hole, nullptr);
    EXPECT_TRUE(hole->hole2DCollider && hole->ground2DCollider && hole->generatedMeshCollider);
    // The links have to lead to parts of this same stage: a pointer into a copy from an earlier
    // pass would not compare equal.
    EXPECT_EQ(hole->GetGroundGenerator(), ground);
    EXPECT_TRUE(hole->triggerCollider && hole->moveParent && hole->modelParent &&
                hole->modelRenderer && hole->obstacleRoot);
    EXPECT_NE(hole->GetVeerTouch(), nullptr);
    EXPECT_EQ(hole->GetHoleTrigger(), stage->GetComponentInChildren<HoleTrigger>());
    // The comparison above would also hold with null on both sides; this rules that out.
    EXPECT_NE(hole->GetHoleTrigger(), nullptr);
    EXPECT_NE(stage->GetComponentInChildren<HoleSubMagnet>(), nullptr);
    auto* drag = stage->GetComponentInChildren<HoleDragInput>();
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->veerTouch.Get(), hole->GetVeerTouch());

    auto* registry = stage->GetComponentInChildren<ObstacleControl>();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(&registry->gameObject(), hole->obstacleRoot.Get());
    EXPECT_TRUE(registry->Validate().empty());

    auto* end = stage->Find("Check Point/End")->GetComponent<StageCheckPoint>();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->GetCheckType(), StageCheckPoint::CheckType::END);
    // These two sizes are asserted because the loop below indexes both lists up to 12.
    ASSERT_EQ(end->GetEndPoints().size(), 13u);
    ASSERT_EQ(end->endParticles.size(), 13u);
    EXPECT_EQ(end->endObjects.size(), 3u);
    // Lower than any real position, so the first point passes. The comparison is strict, so two
    // points at the same z fail.
    float previousZ = -1e9f;
    for (size_t i = 0; i < 13; ++i) {
      eng::GameObject* point = end->GetEndPoints()[i].Get();
      ASSERT_NE(point, nullptr);
      EXPECT_NE(point->Find("Rank"), nullptr);
      EXPECT_GT(point->transform().position().z, previousZ) << "end points in course order";
      previousZ = point->transform().position().z;
      ASSERT_NE(end->endParticles[i].Get(), nullptr);
      EXPECT_FALSE(end->endParticles[i]->activeSelf());
    }
  }
}

// Every shipped obstacle names effects and materials that exist.
TEST_F(ShippedStagesTest, EveryEffectAndMaterialAnObstacleNamesExists) {
  // Names are gathered in sets first, so one shared by many stages is loaded and reported once.
  std::set<std::string> effects, materials;
  for (int n = 1; n <= kShippedStages; ++n) {
    eng::GameObject* stage = Stage(n);
    ASSERT_NE(stage, nullptr);
    for (Obstacle* o : stage->GetComponentsInChildren<Obstacle>(true))
      if (!o->GetDestroyEffect().empty()) effects.insert(o->GetDestroyEffect());
    for (eng::Renderer* r : stage->GetComponentsInChildren<eng::Renderer>(true))
      materials.insert(r->materialPath());
  }
  // Added by hand, so it is checked whether or not an obstacle names it.
  effects.insert("Particles/Hole Level Up");
  for (const std::string& e : effects)
    EXPECT_NE(eng::Resources::Load<eng::Template>(e), nullptr) << e;
  for (const std::string& m : materials)
    EXPECT_NE(eng::Resources::Load<eng::Material>(m), nullptr) << m;
}

// Together the stages show the player every kind of thing the game has.
TEST_F(ShippedStagesTest, TheStagesTogetherUseEveryKindThemeAndDifficulty) {
  std::set<ObstacleScoreType> scores;
  std::set<ObstacleUnitType> units;
  std::set<ObstacleTriggerType> triggers;
  std::set<StageTheme> themes;
  std::set<StageDifficulty> difficulties;
  std::set<EndTheme> endThemes;
  bool partitioned = false, split = false, startsAtLevelOne = false;
  for (int n = 1; n <= kShippedStages; ++n) {
    eng::GameObject* stage = Stage(n);
    ASSERT_NE(stage, nullptr);
    auto* settings = stage->GetComponent<StageSimulator>();
    themes.insert(settings->Theme());
    difficulties.insert(settings->Difficulty());
    endThemes.insert(settings->EndTheme());
    startsAtLevelOne = startsAtLevelOne || settings->StartLevel() == 1;
    for (Obstacle* o : stage->GetComponentsInChildren<Obstacle>(true)) {
      scores.insert(o->ObstacleType());
      units.insert(o->UnitType());
      triggers.insert(o->TriggerType());
    }
    partitioned = partitioned || !stage->GetComponentsInChildren<ObstaclePartitionMatch>().empty();
    split = split || !stage->GetComponentsInChildren<SplitArea>().empty();
  }
  // Set sizes count the distinct values met. A kind that no stage uses any more lowers its count,
  // and a new kind used in a stage raises it, so these numbers must follow the enums.
  EXPECT_EQ(scores.size(), 3u);
  EXPECT_EQ(units.size(), 3u);
  EXPECT_EQ(triggers.size(), 4u);
  EXPECT_EQ(themes.size(), 3u);
  EXPECT_EQ(endThemes.size(), 3u);
  // Asked for by name and not by count, so a further difficulty may appear without failing.
  EXPECT_TRUE(difficulties.contains(StageDifficulty::EASY) &&
              difficulties.contains(StageDifficulty::NORMAL) &&
              difficulties.contains(StageDifficulty::HARD));
  EXPECT_TRUE(partitioned);
  EXPECT_TRUE(split);
  EXPECT_TRUE(startsAtLevelOne);
}

// Each level the hole can reach has safe obstacles for its gauge, and obstacles of a
// level the stage starts above would never wake up.
TEST_F(ShippedStagesTest, EveryReachableLevelHasSafeObstaclesAndNoneLieBelowTheStart) {
  for (int n = 1; n <= kShippedStages; ++n) {
    SCOPED_TRACE("stage " + std::to_string(n));
    eng::GameObject* stage = Stage(n);
    ASSERT_NE(stage, nullptr);
    const int start = stage->GetComponent<StageSimulator>()->StartLevel();
    auto* registry = stage->GetComponentInChildren<ObstacleControl>();
    for (int level = 0; level < 3; ++level) {
      // Levels count from 0. With a start of 1, list 0 must be empty while levels 1 and 2 each
      // need at least 15; with a start of 0, all three levels need them.
      if (level < start)
        EXPECT_TRUE(registry->obstacles[level].empty()) << "level " << level;
      else
        EXPECT_GE(registry->GetAllSafeObstacle(level), 15) << "level " << level;
    }
  }
}

}  // namespace
