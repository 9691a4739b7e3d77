/*
 * Checks StageSimulator by building small stages from JSON text, instantiating them in a scene and
 * reading back the materials, labels, logs or saved templates that result. Theme tests work on
 * marker materials written to a temporary asset root; instantiating a stage already applies its
 * theme, and ChangeTheme applies it again after the field is edited. Materials come from the
 * shared resource cache, so theme writes last until the cache is cleared, and the order of Create,
 * snapshot and ClearCache decides what a comparison means. Further on, one test runs the themes
 * against the shipped assets, and a second fixture checks the size labels that ChangeEndCanvas
 * writes on end points with the help of a GameManager.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/Util.h"
#include "stage/StageSimulator.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

using testing_support::WriteFile;

// What a material holds, to compare two materials property by property.
using MaterialState = std::tuple<std::map<std::string, float, std::less<>>,
                                 std::map<std::string, eng::Color, std::less<>>,
                                 std::map<std::string, eng::Material::TextureSlot, std::less<>>>;

// The tuple holds its maps by value, so a state taken before a theme change stays as it was when
// the material is written later.
MaterialState StateOf(const eng::Material& m) {
  return {m.floats(), m.colors(), m.textures()};
}

// This one list decides which marker files SetUp writes and which materials Snapshot compares. A
// material used in the stage JSON but absent here would have no file under the temporary root and
// would escape the comparisons.
const std::vector<std::string> kMaterials{"Theme/Jelly", "Theme/Object", "Theme/Building",
                                          "Theme/Sky",   "Test/Edge",    "Test/Road",
                                          "Test/Hills"};

// The material path is pasted in unescaped, so it must not contain quotes or backslashes.
std::string Renderer(const std::string& material) {
  return R"({"type": "MeshRenderer", "mesh": "Cube", "material": ")" + material + R"("})";
}

// An obstacle whose model child draws with `material`.
std::string ObstacleJson(const std::string& name, const std::string& material, bool active = true) {
  // The active flag goes on the obstacle object itself, while the renderer sits one level down on
  // its "Model" child.
  return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "components": [{"type": "Obstacle", "obstacleType": 1}],
            "children": [{"name": "Model", "components": [)" +
         Renderer(material) + "]}]}";
}

// The theme is written as a plain number, which lets a test ask for a value outside the known
// themes, such as 7. Obstacles is a comma-joined list of objects; an empty string still gives a
// valid, empty "Obstacles" array.
std::string StageJson(int theme, const std::string& obstacles, bool withEnvironment = true) {
  std::string json = R"({"name": "Stage",
    "components": [{"type": "StageSimulator", "theme": )" +
                     std::to_string(theme) + R"(}],
    "children": [
      {"name": "Ground", "children": [
        {"name": "Ground", "components": [)" +
                     Renderer("Test/Road") + R"(]},
        {"name": "Ground Out", "components": [)" +
                     Renderer("Test/Edge") + R"(]}]},)";
  // This piece carries its own trailing comma, so the JSON stays valid whether it is added or left
  // out. The object name must keep this exact spelling, which is also the one expected in the log
  // when the part is missing.
  if (withEnvironment)
    json += R"({"name": "Enviroment", "children": [
        {"name": "Hills", "components": [)" +
            Renderer("Test/Hills") + "]}]},";
  json += R"({"name": "Obstacles", "children": [)" + obstacles + "]}]}";
  return json;
}

// One active obstacle for each of the three obstacle materials, so a theme has a reason to write
// all of them.
std::string AllFamilies() {
  return ObstacleJson("Jelly", "Theme/Jelly") + "," + ObstacleJson("Box", "Theme/Object") + "," +
         ObstacleJson("Tower", "Theme/Building");
}

// Gives each test its own asset root holding only the marker materials, so a property's value
// shows whether a theme wrote it.
class StageSimulatorTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    // Every material starts with a marker no theme writes, so leftovers show.
    for (const std::string& m : kMaterials)
      WriteFile(assets / (m + ".mat.json"),
                R"({"floats": {"_Marker": 7}, "colors": {"_MainColor": "#010203"},
                    "textures": {"_MainTex": {"texture": "Test/untouched"}}})");
    // The root moves only after the files exist, and the cache is emptied so that a material
    // loaded by an earlier test cannot stand in for a marker file.
    eng::Resources::SetRoot(assets.path());
    eng::Resources::ClearCache();
    // The sky belongs to the scene's render settings and not to the stage JSON, so it has to be
    // set before a stage is created for the theme to reach it.
    scene.renderSettings().SetSkyMaterial("Theme/Sky");
  }
  // Resource root and cache are shared by the whole process. Without this, later tests would look
  // for shipped assets in the temporary directory or get materials that a theme had changed.
  void TearDown() override {
    eng::Resources::ClearCache();
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  }

  // The theme has been applied by the time this returns. The stage stays in the scene, so a second
  // call in the same test adds another stage and writes over the same cached materials.
  StageSimulator* Create(const std::string& json) {
    auto tmpl = eng::Template::Parse(json, "test stage");
    eng::GameObject* stage = eng::Instantiate(scene, *tmpl);
    return stage->GetComponent<StageSimulator>();
  }
  // Load hands back the cached instance that the simulator writes to, which is why theme changes
  // are visible here although the files on disk still hold the markers.
  static std::shared_ptr<eng::Material> Mat(const std::string& path) {
    return eng::Resources::Load<eng::Material>(path);
  }
  // States follow the order of kMaterials, so two snapshots can be compared directly with ==.
  std::vector<MaterialState> Snapshot() const {
    std::vector<MaterialState> out;
    for (const std::string& m : kMaterials) out.push_back(StateOf(*Mat(m)));
    return out;
  }

  testing_support::TempDir assets;
};

TEST_F(StageSimulatorTest, CreatingTheStageAppliesItsThemeToEveryTarget) {
  Create(StageJson(2, AllFamilies()));
  struct Expect {
    const char* material;
    const char* property;
    const char* color;
  };
  // Covers the ground edge, an obstacle family, the sky and the environment, so a theme step that
  // is skipped shows up under its own material name.
  const std::vector<Expect> colors{
      {"Test/Edge", "_MainColor", "#cf984f"},   {"Test/Edge", "_RimColor", "#202930"},
      {"Theme/Jelly", "_MainColor", "#1486ad"}, {"Theme/Jelly", "_FogColor", "#31313a"},
      {"Theme/Sky", "_Top", "#FFC064"},         {"Theme/Sky", "_Bottom", "#FFFAEB"},
      {"Test/Hills", "_MainColor", "#956F3A"},  {"Test/Hills", "_FogColor", "#FFCF83"},
  };
  for (const Expect& e : colors)
    EXPECT_EQ(Mat(e.material)->GetColor(e.property), Util::ToColor(e.color))
        << e.material << " " << e.property;
  EXPECT_FLOAT_EQ(Mat("Test/Edge")->GetFloat("_specularsmooth"), 0.25f);
  EXPECT_FLOAT_EQ(Mat("Theme/Jelly")->GetFloat("_Glossiness"), 1.5f);
  // Theme values count from 0 and texture names from 1, so theme 2 uses the "t_bg03" set.
  EXPECT_EQ(Mat("Test/Road")->mainTexture(), "Theme/t_bg03_road");
  EXPECT_EQ(Mat("Theme/Object")->mainTexture(), "Theme/t_bg03_obj");
  EXPECT_EQ(Mat("Theme/Building")->mainTexture(), "Theme/t_buildings_blue");
}

TEST_F(StageSimulatorTest, OpenThemeValuesKeepWhatTheStagesHaveAlwaysShown) {
  Create(StageJson(2, AllFamilies()));
  EXPECT_EQ(Mat("Test/Edge")->GetColor("_SColor"), eng::Color(0, 0, 0, 0));
  // The cache is not cleared in between, so theme 0 is applied on top of what theme 2 wrote and
  // must replace it.
  Create(StageJson(0, AllFamilies()));
  EXPECT_EQ(Mat("Theme/Jelly")->GetColor("_FogColor"), Util::ToColor("#3a3131"));
  EXPECT_EQ(Mat("Test/Edge")->GetColor("_SColor"), Util::ToColor("#f3ebd2"));
  EXPECT_EQ(Mat("Theme/Building")->mainTexture(), "Theme/t_buildings_yellow");
}

// Whatever was applied before, a theme leaves the same look as on fresh materials.
TEST_F(StageSimulatorTest, ALaterThemeOverwritesEverythingAnEarlierOneWrote) {
  std::vector<std::vector<MaterialState>> fresh;
  for (int t = 0; t < 3; ++t) {
    // Dropping the cache makes the next load read the marker files again, so each reference look
    // starts from untouched materials.
    eng::Resources::ClearCache();
    Create(StageJson(t, AllFamilies()))->ChangeTheme();
    fresh.push_back(Snapshot());
  }
  // Runs all nine ordered pairs, including a theme followed by itself. If theme 0 wrote a property
  // that theme 2 does not, the pair 0 then 2 would carry an extra entry that fresh[2] lacks.
  for (int first = 0; first < 3; ++first)
    for (int second = 0; second < 3; ++second) {
      eng::Resources::ClearCache();
      StageSimulator* sim = Create(StageJson(first, AllFamilies()));
      // Changing the field is not relied on to repaint anything; the ChangeTheme call that follows
      // does the work on the stage already built.
      sim->theme = static_cast<StageTheme>(second);
      sim->ChangeTheme();
      EXPECT_EQ(Snapshot(), fresh[static_cast<size_t>(second)])
          << "T" << first + 1 << " then T" << second + 1;
    }
}

TEST_F(StageSimulatorTest, FamiliesWithoutAnActiveObstacleAreLeftAsTheyWere) {
  // Theme 0 sets the starting look, which differs from that of theme 2: the building texture is
  // yellow here and would turn blue if the second stage wrote to it.
  Create(StageJson(0, AllFamilies()));
  const auto objectBefore = StateOf(*Mat("Theme/Object"));
  const auto buildingBefore = StateOf(*Mat("Theme/Building"));
  // Only jelly is used by an active obstacle; the building's users are switched off,
  // and a crate whose model is not its first renderer does not count as an object user.
  Create(StageJson(2, ObstacleJson("Jelly", "Theme/Jelly") + "," +
                          ObstacleJson("Tower", "Theme/Building", false) + "," +
                          R"({"name": "Crate", "components": [{"type": "Obstacle"}, )" +
                          Renderer("Test/Road") + R"(], "children": [{"name": "Model",
                              "components": [)" +
                          Renderer("Theme/Object") + "]}]}"));
  EXPECT_EQ(StateOf(*Mat("Theme/Object")), objectBefore);
  EXPECT_EQ(StateOf(*Mat("Theme/Building")), buildingBefore);
  EXPECT_EQ(Mat("Theme/Jelly")->GetColor("_MainColor"), Util::ToColor("#1486ad"));
}

TEST_F(StageSimulatorTest, AStageWithoutObstaclesChangesOnlyGroundSkyAndEnvironment) {
  // No stage exists yet, so this is the marker state from SetUp.
  const auto before = StateOf(*Mat("Theme/Jelly"));
  Create(StageJson(1, ""));
  EXPECT_EQ(StateOf(*Mat("Theme/Jelly")), before);
  EXPECT_EQ(Mat("Theme/Sky")->GetColor("_Top"), Util::ToColor("#66d2ff"));
  EXPECT_EQ(Mat("Test/Edge")->GetColor("_MainColor"), Util::ToColor("#3886a8"));
}

TEST_F(StageSimulatorTest, AMissingPartIsReportedAndTheRestOfTheThemeStillApplies) {
  // The capture must exist before the stage is created, because the message is logged during
  // creation.
  LogCapture log;
  const auto hillsBefore = StateOf(*Mat("Test/Hills"));
  Create(StageJson(1, AllFamilies(), false));
  EXPECT_TRUE(log.Contains("\"Enviroment\""));
  EXPECT_EQ(StateOf(*Mat("Test/Hills")), hillsBefore);
  // Sky and obstacle materials are both checked, so a missing environment must not end the theme
  // change early.
  EXPECT_EQ(Mat("Theme/Sky")->GetColor("_Bottom"), Util::ToColor("#edf7ff"));
  EXPECT_EQ(Mat("Theme/Object")->mainTexture(), "Theme/t_bg02_obj");
}

TEST_F(StageSimulatorTest, AnUnknownThemeValueIsReportedAndChangesNothing) {
  LogCapture log;
  const auto before = Snapshot();
  // Known themes are 0 to 2. The snapshot covers all the materials, so a partial change, such as
  // the ground alone, would fail too.
  Create(StageJson(7, AllFamilies()));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(log.Contains("theme 7"));
}

TEST(StageSimulatorStartLevel, AFirstLevelOfASecondOrLessIsSkipped) {
  // The limit is inclusive: 1.0 gives start level 1, while 1.01 gives 0. Zero and negative times
  // count as skipped as well.
  const std::vector<std::pair<float, int>> cases{{1.0f, 1}, {1.01f, 0}, {10.0f, 0},
                                                 {0.0f, 1}, {-2.0f, 1}, {0.999f, 1}};
  for (const auto& [time, level] : cases) {
    StageSimulator sim;
    sim.level1Time = time;
    EXPECT_EQ(sim.StartLevel(), level) << "level1Time " << time;
  }
  // With default settings the first level is played.
  EXPECT_EQ(StageSimulator().StartLevel(), 0);
}

TEST_F(StageSimulatorTest, SettingsLoadFromTheTemplateAndSaveBackUnchanged) {
  const std::string json = R"({"name": "Stage", "components": [{"type": "StageSimulator",
      "difficulty": 2, "theme": 1, "endTheme": 2, "level1Time": 0.5, "level2Time": 20,
      "level3Time": 12}]})";
  StageSimulator* sim = Create(json);
  // The stored numbers are zero-based enum values, so "theme": 1 reads back as T2.
  EXPECT_EQ(sim->Difficulty(), StageDifficulty::HARD);
  EXPECT_EQ(sim->Theme(), StageTheme::T2);
  EXPECT_EQ(sim->EndTheme(), EndTheme::VEHICLE);
  EXPECT_EQ(sim->StartLevel(), 1);
  const eng::Json saved = eng::SaveTemplate(sim->gameObject());
  // The whole document is compared, so saving must neither drop a setting nor add fields that the
  // template did not have.
  EXPECT_EQ(saved, eng::Json::parse(json));

  StageSimulator* plain =
      Create(R"({"name": "Stage", "components": [{"type": "StageSimulator"}]})");
  // The default of 15 is in effect in memory yet absent from the saved component, so fields left
  // at their defaults are not written out. Changing a default therefore changes what templates
  // without that field mean.
  EXPECT_EQ(plain->level2Time, 15.0f);
  EXPECT_EQ(eng::SaveTemplate(plain->gameObject())["components"][0],
            eng::Json::parse(R"({"type": "StageSimulator"})"));
}

}  // namespace

// The shipped art: every texture a theme names is a real picture, and the sky loads.
TEST(StageSimulatorShippedAssets, EveryThemeTextureAndTheSkyExist) {
  // This test stands outside the fixture, so it picks the shipped root itself and clears the cache
  // before anything is loaded.
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  eng::Resources::ClearCache();
  eng::Scene scene;
  scene.renderSettings().SetSkyMaterial("Theme/Sky");
  for (int t = 0; t < 3; ++t) {
    const std::string stage = R"({"name": "Stage", "components": [{"type": "StageSimulator",
        "theme": )" + std::to_string(t) +
                              R"(}], "children": [{"name": "Obstacles",
        "children": [)" + AllFamilies() +
                              "]}]}";
    // Creating the stage applies theme t, so the texture names read below are the ones the theme
    // has just written to the shared materials.
    eng::Instantiate(scene, *eng::Template::Parse(stage, "shipped stage"));
    for (const char* family : {"Theme/Object", "Theme/Building"}) {
      const std::string texture = eng::Resources::Load<eng::Material>(family)->mainTexture();
      EXPECT_NE(eng::Resources::Load<eng::Texture>(texture), nullptr) << texture;
    }
    EXPECT_EQ(eng::Resources::Load<eng::Material>("Theme/Sky")->GetColor("_Top"),
              Util::ToColor(std::array{"#8D4CE2", "#66d2ff", "#FFC064"}[static_cast<size_t>(t)]));
  }
  // The stage above has no ground, so no theme writes a road texture here and the three are
  // checked by name instead.
  for (const char* road : {"Theme/t_bg01_road", "Theme/t_bg02_road", "Theme/t_bg03_road"})
    EXPECT_NE(eng::Resources::Load<eng::Texture>(road), nullptr) << road;
  // The shipped materials now carry the last theme's values in memory; clearing them makes later
  // tests load them anew.
  eng::Resources::ClearCache();
}

namespace {

// ---- end point labels ------------------------------------------------------------------

std::string EndPoint(int i, bool withCanvas = true) {
  // The canvas text starts with its own comma, so it can follow the transform directly or be
  // empty. Braces in the format string below are doubled because fmt would otherwise read them as
  // placeholders.
  const std::string canvas = withCanvas ? R"(, "children": [{"name": "Sign", "components":
      [{"type": "Canvas", "renderMode": 2}], "children": [{"name": "Size",
      "components": [{"type": "Text"}]}]}])"
                                        : "";
  return fmt::format(R"({{"name": "Point {}", "transform": {{"position": [0, 0, {}]}}{}}})", i,
                     100 + i, canvas);
}

// Builds the "endPoints" paths from list positions, so the entry at index i must be the one made
// by EndPoint(i); otherwise the path names a point that is not there. Paths start below the stage
// root.
std::string EndStage(const std::vector<std::string>& points) {
  std::string list, paths;
  for (size_t i = 0; i < points.size(); ++i) {
    list += (i ? "," : "") + points[i];
    paths += fmt::format("{}\"Check Point/End/Point {}\"", i ? "," : "", i);
  }
  return fmt::format(R"({{"name": "Stage", "components": [{{"type": "StageSimulator"}}],
      "children": [{{"name": "Check Point", "children": [{{"name": "End",
      "components": [{{"type": "StageCheckPoint", "checkType": 1, "endPoints": [{}]}}],
      "children": [{}]}}]}}]}})",
                     paths, list);
}

// Supplies a GameManager with fixed growth numbers, so the expected labels can be worked out by
// hand.
class ChangeEndCanvasTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    manager = scene.CreateObject("Game Manager")->AddComponent<GameManager>();
    manager->holeStartSize = 2;
    manager->holeLevelScaleFactor = {1, 1.6f, 1.25f};
    manager->holeSubLevelScaleFactor = {0.5f, 0.5f, 0.1f};
    // The last entry, 10, is the number of level-2 sub-levels that gets shared out among the end
    // points.
    manager->holeSubLevelMaxValue = {5, 5, 10};
  }
  StageSimulator* Stage(const std::string& json) {
    return eng::Instantiate(scene, *eng::Template::Parse(json, "end stage"))
        ->GetComponent<StageSimulator>();
  }
  // Only for points built with a canvas: the result of Find is used without a null check.
  static std::string Label(StageSimulator* sim, int i) {
    return sim->gameObject()
        .Find("Check Point/End/Point " + std::to_string(i) + "/Sign/Size")
        ->GetComponent<eng::Text>()
        ->text;
  }
  // Owned by the scene, so it is valid only until the scene destroys the object.
  GameManager* manager = nullptr;
  LogCapture quiet;
};

TEST_F(ChangeEndCanvasTest, EachEndPointShowsTheLevelTwoSizeOfItsStep) {
  StageSimulator* sim = Stage(EndStage({EndPoint(0), EndPoint(1), EndPoint(2)}));
  // ChangeEndCanvas returns its problems as text; an empty list means that all the points were
  // labelled.
  EXPECT_TRUE(sim->ChangeEndCanvas().empty());
  // 10 / 3 = 3 per point: sub-levels 0, 3 and 6 of a level-2 hole of 2 × 2.5.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Label(sim, i), fmt::format("{:.1f}m", manager->CalcHoleSize(2, 3 * i)));
  // The loop follows CalcHoleSize, while these fixed values pin the formula itself. Each sub-level
  // adds 0.5 m, a tenth of the 5.0 m base, so three sub-levels give 6.5 and six give 8.0.
  EXPECT_EQ(Label(sim, 0), "5.0m");
  EXPECT_EQ(Label(sim, 1), "6.5m");
  EXPECT_EQ(Label(sim, 2), "8.0m");
}

TEST_F(ChangeEndCanvasTest, WhatCannotBeLabelledIsNamedAndTheRestIsStillDone) {
  StageSimulator* sim = Stage(EndStage({EndPoint(0), EndPoint(1, false), EndPoint(2)}));
  const auto problems = sim->ChangeEndCanvas();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("Point 1: has no canvas"), std::string::npos) << problems[0];
  // The point without a canvas still counts in the split: 10 / 3 = 3 per point, so Point 2 stays
  // at sub-level 6 and keeps its 8.0m.
  EXPECT_EQ(Label(sim, 2), "8.0m");

  // From here on manager points to a destroyed object and must not be used.
  scene.DestroyImmediate(&manager->gameObject());
  StageSimulator* alone = Stage(EndStage({EndPoint(0)}));
  EXPECT_NE(alone->ChangeEndCanvas()[0].find("no game manager"), std::string::npos);
  EXPECT_EQ(Label(alone, 0), "");
  StageSimulator* noEnd = Stage(R"({"name": "Stage", "components": [{"type": "StageSimulator"}]})");
  EXPECT_FALSE(noEnd->ChangeEndCanvas().empty());
}

}  // namespace
