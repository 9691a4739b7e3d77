#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/JsonValue.h"
#include "engine/core/Template.h"
#include "support/SceneFixture.h"

namespace {

class TuningListsTest : public testing_support::SceneTest {};

struct ShortTable {
  const char* object;
  const char* component;
  const char* field;
  const char* value;  // one entry short of what play reads
  const char* got;
};

// Null entries stand for references: the refusal comes before any reference is resolved.
constexpr ShortTable kShortTables[] = {
    {"Game Manager", "GameManager", "holeLevelScaleFactor", "[1, 1.2]", "got 2"},
    {"Game Manager", "GameManager", "holeLevelSpeedFactor", "[1, 1.2]", "got 2"},
    {"Game Manager", "GameManager", "holeLevelMapFactor", "[1, 1.2]", "got 2"},
    {"Game Manager", "GameManager", "holeSubLevelScaleFactor", "[1, 1.2]", "got 2"},
    {"Camera Control", "CameraControl", "virtualCameras",
     "[null, null, null, null, null, null, null, null]", "got 8"},
    {"Camera Control", "CameraControl", "virtualCameras", "[]", "got 0"},
    {"Canvas", "GameCanvas", "levelNextSprite", R"(["UI/Level/Next Ahead"])", "got 1"},
    {"Canvas", "GameCanvas", "levelGauge2Image", "[null, null, null, null, null, null, null]",
     "got 7"},
    {"Canvas", "GameCanvas", "levelGauge3Image", "[null, null, null, null, null, null, null, null]",
     "got 8"},
    {"Canvas", "GameCanvas", "levelPointSprite", "[null]", "got 1"},
    {"Canvas", "GameCanvas", "rankBackSprite", R"(["a", "b"])", "got 2"},
    {"Canvas", "GameCanvas", "rankFailSprite",
     R"(["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"])", "got 12"},
};

// A component whose other tables are full, so that the one made short is the one refused.
eng::Json Complete(const std::string& type) {
  eng::Json c = {{"type", type}};
  if (type != "GameCanvas") return c;
  auto refs = [](size_t n) { return eng::Json(std::vector<std::nullptr_t>(n, nullptr)); };
  c["levelNextSprite"] = {"UI/Level/Next Ahead", "UI/Level/Next Passed"};
  c["levelGauge2Image"] = refs(8);
  c["levelGauge3Image"] = refs(9);
  c["levelPointSprite"] = refs(2);
  c["rankBackSprite"] = {"a", "b", "c"};
  c["rankFailSprite"] = std::vector<std::string>(13, "sign");
  return c;
}

// A table read by hole level, camera type, rank tier or rank that is shorter than what play
// reads is refused when the file loads, naming the file, the object, the component and the
// field, instead of being read past its end (or silently skipped) the first time play gets
// there.
TEST_F(TuningListsTest, TablesShorterThanWhatPlayReadsAreRefusedAtLoad) {
  for (const ShortTable& c : kShortTables) {
    SCOPED_TRACE(std::string(c.component) + "." + c.field + " = " + c.value);
    eng::Json component = Complete(c.component);
    component[c.field] = eng::Json::parse(c.value);
    const eng::Json sceneJson = {
        {"objects", {{{"name", c.object}, {"components", eng::Json::array({component})}}}}};
    const std::string json = sceneJson.dump();
    try {
      eng::InstantiateScene(scene, *eng::Template::Parse(json, "Scenes/Game.json"));
      ADD_FAILURE() << "accepted";
    } catch (const eng::TemplateError& e) {
      const std::string what = e.what();
      for (const std::string& m :
           {std::string("Scenes/Game.json"), "\"" + std::string(c.object) + "\"",
            std::string(c.component), "\"" + std::string(c.field) + "\"", std::string(c.got)})
        EXPECT_NE(what.find(m), std::string::npos) << what;
    }
    EXPECT_EQ(scene.ObjectCount(), 0u);
  }
  // Full tables load, and a longer one is not refused.
  eng::Json camera = Complete("CameraControl");
  camera["virtualCameras"] = std::vector<std::nullptr_t>(9, nullptr);
  eng::Json manager = Complete("GameManager");
  manager["holeLevelMapFactor"] = {0, 0.5, 0.5, 0.7};
  for (const eng::Json& component : {Complete("GameCanvas"), camera, manager}) {
    const eng::Json root = {{"name", "Root"}, {"components", eng::Json::array({component})}};
    EXPECT_NO_THROW(eng::Instantiate(scene, *eng::Template::Parse(root.dump(), "Scenes/Game.json")))
        << component["type"];
  }
}

}  // namespace
