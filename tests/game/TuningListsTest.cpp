#include <gtest/gtest.h>

#include <string>

#include "engine/core/Template.h"
#include "game/GameManager.h"
#include "support/SceneFixture.h"

namespace {

class TuningListsTest : public testing_support::SceneTest {};

// A per-level list shorter than the level count is refused when the file loads, naming the
// file, the object, the component and the field, instead of being read past its end at the
// first level-up.
TEST_F(TuningListsTest, ListsShorterThanTheLevelCountAreRefusedAtLoad) {
  for (const char* field : {"holeLevelScaleFactor", "holeLevelSpeedFactor", "holeLevelMapFactor",
                            "holeSubLevelScaleFactor"}) {
    const std::string json = std::string(R"({"objects": [{"name": "Game Manager", "components": [
        {"type": "GameManager", ")") +
                             field + R"(": [1, 1.2]}]}]})";
    try {
      eng::InstantiateScene(scene, *eng::Template::Parse(json, "Scenes/Game.json"));
      ADD_FAILURE() << field << " with two entries was accepted";
    } catch (const eng::TemplateError& e) {
      const std::string what = e.what();
      for (const std::string& m :
           {std::string("Scenes/Game.json"), std::string("\"Game Manager\""),
            std::string("GameManager"), "\"" + std::string(field) + "\"", std::string("got 2")})
        EXPECT_NE(what.find(m), std::string::npos) << what;
    }
    EXPECT_EQ(scene.ObjectCount(), 0u);
  }
  const auto ok = eng::Template::Parse(
      R"({"name": "Game Manager", "components": [{"type": "GameManager",
          "holeLevelMapFactor": [0, 0.5, 0.5, 0.7]}]})",
      "Scenes/Game.json");
  EXPECT_NO_THROW(eng::Instantiate(scene, *ok));
}

}  // namespace
