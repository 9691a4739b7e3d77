/*
 * Checks how materials are read from files, shared between renderers, copied per renderer and
 * named by templates. Most tests write small JSON assets into a temporary root, load them by path,
 * and compare both the values and the identity of the resulting objects. Identity matters because
 * repeated loads of one path must give the same object, while a renderer's material() splits off a
 * copy of its own. Failures are checked on two routes: a direct load gives null and leaves a
 * message in Resources::LastError, while a template throws TemplateError. The last test reads the
 * source tree's own assets instead.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "support/SceneFixture.h"

namespace {

using eng::Color;
using eng::Material;
using eng::MeshRenderer;
using eng::Resources;
using testing_support::SceneTest;
using testing_support::TempDir;
using testing_support::WriteFile;

// Assets in a temporary root, restored to the source tree's afterwards.
class MaterialTest : public SceneTest {
 protected:
  // dir is a member, so it is already constructed when this body runs and its path can be used.
  MaterialTest() { Resources::SetRoot(dir.path()); }
  // Runs before dir is destroyed, so the resource root never names a directory object that is
  // gone.
  ~MaterialTest() override { Resources::SetRoot(HOLE_SOURCE_ASSETS); }

  // Names here are relative to the root and carry the full suffix, while loads leave it out:
  // "Theme/Ground.mat.json" is loaded as "Theme/Ground".
  void WriteAsset(const std::string& name, const std::string& text) { WriteFile(dir / name, text); }
  // Gives the renderer only a path. The tests get the material itself through sharedMaterial() or
  // material(), so a path with no file behind it can be set here too.
  MeshRenderer* Renderer(const std::string& materialPath) {
    auto* r = scene.CreateObject("Obstacle")->AddComponent<MeshRenderer>();
    r->SetMeshName("Cube");
    r->SetMaterialPath(materialPath);
    return r;
  }

  TempDir dir;
};

TEST_F(MaterialTest, ReadsEveryKindOfPropertyFromItsFile) {
  WriteAsset("Theme/Ground.mat.json", R"({
    "shader": "Toon/Ground",
    "floats": { "_RimPower": 0.4 },
    "colors": { "_MainColor": "#ff8000", "_RimColor": [0.5, 0.25, 0, 0.5] },
    "textures": { "_MainTex": { "texture": "Theme/t_bg01_road", "scale": [1, 750] } } })");
  auto m = Resources::Load<Material>("Theme/Ground");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->name, "Theme/Ground");
  EXPECT_EQ(m->shader, "Toon/Ground");
  EXPECT_FLOAT_EQ(m->GetFloat("_RimPower"), 0.4f);
  // Hex pairs are divided by 255: ff gives 1, 80 is 128 and gives 128/255, 00 gives 0. Six digits
  // carry no alpha, which then reads as 1.
  EXPECT_EQ(m->GetColor("_MainColor"), Color(1, 128 / 255.0f, 0, 1));
  EXPECT_EQ(m->GetColor("_RimColor"), Color(0.5f, 0.25f, 0, 0.5f));
  EXPECT_EQ(m->mainTexture(), "Theme/t_bg01_road");
  EXPECT_EQ(m->mainTextureScale(), eng::Vec2(1, 750));
  // The file gives a scale but no offset, so the offset must read as zero.
  EXPECT_EQ(m->GetTextureOffset("_MainTex"), eng::Vec2(0, 0));
  EXPECT_TRUE(m->HasProperty("_RimColor"));
  EXPECT_FALSE(m->HasProperty("_FogColor"));
  // Unknown properties read as neutral values instead of failing.
  EXPECT_EQ(m->GetFloat("_Missing"), 0.0f);
  EXPECT_EQ(m->GetColor("_Missing"), Color());
  EXPECT_EQ(m->GetTextureScale("_Missing"), eng::Vec2(1, 1));
}

TEST_F(MaterialTest, BrokenFilesAreReportedWithFileAndProperty) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The first text is not JSON at all; the others parse but hold a wrong type, five hex digits, or
  // too few numbers for a colour or a scale.
  const Case cases[] = {
      {"{ not json", "invalid JSON"},
      {R"({"floats": {"_RimPower": "high"}})", "floats._RimPower: expected a number"},
      {R"({"colors": {"_MainColor": "#12345"}})", "colors._MainColor"},
      {R"({"colors": {"_MainColor": [1, 2]}})", "colors._MainColor"},
      {R"({"textures": {"_MainTex": {"scale": [1]}}})", "textures._MainTex.scale"},
      {R"({"shader": 3})", "\"shader\""},
  };
  // Numbers the files Bad0 to Bad5, so no case can be answered by a file loaded for an earlier
  // one.
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "Bad" + std::to_string(n++);
    WriteAsset(name + ".mat.json", c.text);
    EXPECT_FALSE(Resources::Load<Material>(name)) << c.text;
    // Taken straight after the failed load, so the message belongs to this case.
    const std::string error = Resources::LastError();
    EXPECT_NE(error.find(name + ".mat.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  EXPECT_FALSE(Resources::Load<Material>("Theme/Nowhere"));
}

TEST_F(MaterialTest, SharedChangeShowsOnEverySharerAndInstanceChangeOnOne) {
  WriteAsset("Theme/Jelly.mat.json", R"({"colors": {"_MainColor": "#000000"}})");
  MeshRenderer* a = Renderer("Theme/Jelly");
  MeshRenderer* b = Renderer("Theme/Jelly");
  MeshRenderer* c = Renderer("Theme/Jelly");
  auto jelly = Resources::Load<Material>("Theme/Jelly");
  ASSERT_EQ(a->sharedMaterial(), jelly);
  ASSERT_EQ(b->sharedMaterial(), jelly);

  // Set before b makes its copy, so the copy has a value other than the neutral 0 to inherit.
  jelly->SetFloat("_FogMinHeight", -30);
  EXPECT_EQ(a->sharedMaterial()->GetFloat("_FogMinHeight"), -30);
  // c is asked for its material here for the first time, after the change, and must still get the
  // one changed object.
  EXPECT_EQ(c->sharedMaterial()->GetFloat("_FogMinHeight"), -30);

  // b's own copy starts as the shared one, then goes its own way.
  auto own = b->material();
  EXPECT_NE(own, jelly);
  EXPECT_EQ(own->GetFloat("_FogMinHeight"), -30);
  EXPECT_EQ(b->material(), own) << "the instance is made once";
  own->SetColor("_MainColor", Color(1, 0, 0, 1));
  EXPECT_EQ(jelly->GetColor("_MainColor"), Color(0, 0, 0, 1));
  EXPECT_EQ(a->sharedMaterial()->GetColor("_MainColor"), Color(0, 0, 0, 1));
  // From now on b no longer counts as a user of the shared asset.
  EXPECT_EQ(b->sharedMaterial(), own);
  // The copy keeps no link to its source: jelly moves on to -250 while own stays at -30.
  jelly->SetFloat("_FogMinHeight", -250);
  EXPECT_EQ(own->GetFloat("_FogMinHeight"), -30);
}

// A slot kept by a tween must go on naming the material's own value however many
// properties are added after it, and an instance's slot must never reach its source.
TEST_F(MaterialTest, AFloatSlotStaysTheMaterialsValueAsPropertiesAreAdded) {
  Material source("Toon/Object");
  source.SetFloat("_RimAmount", 0.6f);
  auto own = Material::InstanceOf(source);
  float& rim = own->FloatSlot("_RimAmount");
  EXPECT_EQ(rim, 0.6f);
  float& fresh = own->FloatSlot("_Pulse");
  EXPECT_EQ(fresh, 0.0f) << "a missing property is made as 0";
  // Two hundred insertions would make storage that moves its elements relocate them, leaving rim
  // and fresh dangling. Writing through both references afterwards and reading back by name shows
  // they still reach the stored values.
  for (int i = 0; i < 200; ++i) own->SetFloat("_P" + std::to_string(i), static_cast<float>(i));
  rim = 0.3f;
  fresh = 2.0f;
  EXPECT_EQ(own->GetFloat("_RimAmount"), 0.3f);
  EXPECT_EQ(own->GetFloat("_Pulse"), 2.0f);
  EXPECT_EQ(source.GetFloat("_RimAmount"), 0.6f);
  EXPECT_FALSE(source.HasProperty("_Pulse"));
  // The other direction: setting by name must write into the existing slot, not replace it.
  own->SetFloat("_RimAmount", 0.9f);
  EXPECT_EQ(rim, 0.9f);
}

TEST_F(MaterialTest, RendererFromTemplateLoadsItsMaterialOnFirstUse) {
  WriteAsset("Theme/Object.mat.json", R"({"shader": "Toon/Object"})");
  WriteAsset("Prefabs/Box.json", R"({"name": "Box", "components": [
      {"type": "MeshRenderer", "material": "Theme/Object", "mesh": "Cube"}]})");
  auto tmpl = Resources::Load<eng::Template>("Prefabs/Box");
  ASSERT_TRUE(tmpl);
  eng::GameObject* box = eng::Instantiate(scene, *tmpl);
  auto* r = box->GetComponent<MeshRenderer>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->sharedMaterial(), Resources::Load<Material>("Theme/Object"));
  // Making an own instance does not change what the template saves.
  r->material()->SetFloat("_RimAmount", 1);
  // The saved form must still name "Theme/Object", although the renderer now uses its own changed
  // copy.
  EXPECT_EQ(eng::SaveTemplate(*box), tmpl->json());
}

// A material a template names is part of what the scene needs, as its effects are: one
// that is missing or broken refuses the template, naming both files.
TEST_F(MaterialTest, ATemplateNamingAMissingOrBrokenMaterialIsRefusedAtLoad) {
  // Valid JSON with a string where a number belongs, so the refusal comes from reading the
  // property, not from the parser.
  WriteAsset("Theme/Broken.mat.json", R"({"shader": "Toon/Object", "floats": {"_Rim": "x"}})");
  struct Case {
    const char* material;
    const char* says;
  };
  for (const Case& c : {Case{"Theme/Gone", "resource \"Theme/Gone\" is missing"},
                        Case{"Theme/Broken", "Theme/Broken.mat.json"}}) {
    SCOPED_TRACE(c.material);
    const std::string box = std::string(R"({"name": "Box", "components": [
        {"type": "MeshRenderer", "material": ")") +
                            c.material + R"(", "mesh": "Cube"}]})";
    try {
      // Parsing and instantiating share one try block, so the test accepts the refusal from either
      // step.
      eng::Instantiate(scene, *eng::Template::Parse(box, "Prefabs/Box.json"));
      ADD_FAILURE() << "the template was taken";
    } catch (const eng::TemplateError& e) {
      for (const char* part :
           {"Prefabs/Box.json", "\"Box\"", "MeshRenderer", "field \"material\"", c.says})
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos)
            << part << " in " << e.what();
    }
  }
}

TEST_F(MaterialTest, MissingMaterialLeavesNoSharedOneAndABlankInstance) {
  MeshRenderer* r = Renderer("Theme/Gone");
  EXPECT_EQ(r->sharedMaterial(), nullptr);
  ASSERT_TRUE(r->material());
  // Works only if material() returns the same blank instance on each call; otherwise the colour
  // would be lost before the next line reads it.
  r->material()->SetColor("_MainColor", Color::White());
  EXPECT_EQ(r->material()->GetColor("_MainColor"), Color::White());
}

// Does not use the fixture, so it sets the root itself and does not depend on which test ran
// before.
TEST(ThemeMaterials, TheFourThemeMaterialsLoad) {
  Resources::SetRoot(HOLE_SOURCE_ASSETS);
  for (const char* path : {"Theme/Jelly", "Theme/Object", "Theme/Building", "Theme/Structure"}) {
    auto m = Resources::Load<Material>(path);
    ASSERT_TRUE(m) << path << ": " << Resources::LastError();
    EXPECT_FALSE(m->shader.empty()) << path;
    EXPECT_TRUE(m->HasProperty("_MainColor")) << path;
  }
  // Dereferenced without a check because the loop's ASSERT_TRUE has already ended the test if one
  // of these paths failed to load.
  EXPECT_TRUE(Resources::Load<Material>("Theme/Jelly")->HasProperty("_FogMinHeight"));
  EXPECT_TRUE(Resources::Load<Material>("Theme/Structure")->HasProperty("_FogMinHeight"));
  EXPECT_FALSE(Resources::Load<Material>("Theme/Object")->mainTexture().empty());
}

}  // namespace
