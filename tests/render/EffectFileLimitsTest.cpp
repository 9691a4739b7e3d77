#include <gtest/gtest.h>

#include <string>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/render/Material.h"
#include "support/SceneFixture.h"

namespace {

class EffectFileLimitsTest : public testing_support::SceneTest {};

// Values a material file can hold that the game cannot: each is refused naming the file and
// the property, never thrown as a JSON library error or kept as an infinity.
TEST_F(EffectFileLimitsTest, MaterialNumbersBeyondRangeAreRefusedNamingTheProperty) {
  const struct {
    const char* json;
    const char* mentions;
  } cases[] = {
      {R"({"floats": {"_Rim": 1e400}})", "invalid JSON"},
      {R"({"floats": {"_Rim": 1e300}})", "floats._Rim"},
      {R"({"floats": {"_Rim": "high"}})", "floats._Rim"},
      {R"({"colors": {"_Tint": [1, -1e39, 0]}})", "colors._Tint"},
      {R"({"textures": {"_Main": {"scale": [1e39, 1]}}})", "textures._Main.scale"},
      {R"({"textures": {"_Main": {"texture": 4}}})", "textures._Main.texture"},
  };
  for (const auto& c : cases) {
    try {
      eng::Material::Parse(c.json, "Theme/Odd.mat.json");
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const eng::AssetError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("Theme/Odd.mat.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
    }
  }
}

// A particle file is a template; values that would emit without bound or never age out are
// refused when it loads, with the component and field named.
TEST_F(EffectFileLimitsTest, ParticleValuesThatCannotPlayAreRefusedAtLoad) {
  const struct {
    const char* fields;
    const char* field;
  } cases[] = {
      {R"("main": {"maxParticles": 2000000000})", "main.maxParticles"},
      {R"("main": {"maxParticles": -1})", "main.maxParticles"},
      {R"("main": {"duration": -2})", "main.duration"},
      {R"("main": {"startLifetime": -0.5})", "main.startLifetime"},
      {R"("emission": {"rateOverTime": 1e30})", "emission.rateOverTime"},
  };
  for (const auto& c : cases) {
    const std::string json =
        std::string(R"({"name": "Burst", "components": [{"type": "ParticleSystem", )") + c.fields +
        "}]}";
    try {
      eng::Instantiate(scene, *eng::Template::Parse(json, "Particles/Burst.json"));
      ADD_FAILURE() << json << " was accepted";
    } catch (const eng::TemplateError& e) {
      const std::string what = e.what();
      for (const char* m : {"Particles/Burst.json", "\"Burst\"", "ParticleSystem", c.field})
        EXPECT_NE(what.find(m), std::string::npos) << what;
    }
  }
}

}  // namespace
