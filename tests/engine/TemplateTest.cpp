/*
 * Checks the path from JSON text to live scene objects and back: Template::Parse reads the text,
 * Instantiate builds objects and components from it, and SaveTemplate with TemplateText writes
 * them out again. Widget carries a mix of field kinds, and kStage gives a value to each of them.
 * The fixture points the resource root at a temporary directory holding a Crate template, which
 * the other templates refer to by path. Failures surface as TemplateError, whose text is searched
 * for the file, object, component and field at fault.
 */
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "support/SceneFixture.h"

namespace {

// Stored in JSON as its number: "kind": 1 in kStage loads as B.
enum class Kind { A = 0, B = 1 };

// A plain record rather than a component; it nests inside a list field through its own Visit. A
// key left out keeps the default, so the second waypoint in kStage has a wait of 0.
struct Waypoint {
  eng::Vec3 position{0};
  float wait = 0;
  void Visit(eng::FieldVisitor& v) {
    v.Field("position", position);
    v.Field("wait", wait);
  }
};

class Widget : public eng::Component {
 public:
  const char* TypeName() const override { return "Widget"; }
  // The strings are the JSON keys. They stand in the same order as in kStage, whose saved text
  // must match character for character.
  void Visit(eng::FieldVisitor& v) override {
    v.Field("count", count);
    v.Field("speed", speed);
    v.Field("label", label);
    v.Field("kind", kind);
    v.Field("tint", tint);
    v.Field("levels", levels);
    v.Field("target", target);
    v.Field("peer", peer);
    v.Field("path", path);
  }
  // The defaults differ from the values in kStage, so a field that was skipped on load cannot pass
  // for one that was read: count is 1 here and 7 there.
  int count = 1;
  float speed = 0.5f;
  std::string label;
  Kind kind = Kind::A;
  eng::Color tint{1, 1, 1, 1};
  std::vector<float> levels;
  eng::Ref<eng::GameObject> target;
  // Written in JSON as an object path, just like target, but it resolves to the Widget on that
  // object instead of the object itself.
  eng::Ref<Widget> peer;
  std::vector<Waypoint> path;
};
// Lets templates create this component by its type name; a name that is not known, such as "Nope"
// in the error cases, is refused.
ENG_REGISTER_COMPONENT(Widget)

class TemplateTest : public testing_support::SceneTest {
 protected:
  // Template paths are taken relative to this root and without the extension, so "Prefabs/Crate"
  // finds the file written here. Its "target" of "Lid" is relative to the crate, which lets it
  // hold wherever the crate is placed.
  void SetUp() override {
    eng::Resources::SetRoot(dir.path());
    testing_support::WriteFile(dir / "Prefabs/Crate.json", R"({
  "name": "Crate",
  "components": [
    {
      "type": "Widget",
      "count": 3,
      "target": "Lid"
    }
  ],
  "children": [
    {
      "name": "Lid",
      "transform": {
        "position": [0, 1, 0]
      }
    }
  ]
}
)");
  }
  // The root is static and outlives the fixture, so it is put back here; otherwise later tests in
  // the same process would keep looking in this test's directory.
  void TearDown() override { eng::Resources::SetRoot(HOLE_SOURCE_ASSETS); }
  // Gives the message of the TemplateError, or an empty string if the template builds. Parsing and
  // building share one try block, so malformed text and a failure halfway through building are
  // reported the same way. The path passed to Parse only labels the messages: no such file is
  // written. Exceptions of other types escape and fail the test.
  std::string ErrorOf(const std::string& json) {
    try {
      eng::Instantiate(scene, *eng::Template::Parse(json, "Stages/9.json"));
    } catch (const eng::TemplateError& e) {
      return e.what();
    }
    return "";
  }
  testing_support::TempDir dir;
};

// Serves both as input and as the expected output of a save, so its indentation, key order, number
// forms and final newline are all part of the test. The nested Crate lists only what differs from
// its template: its name and position, and a count of 4 in place of 3.
constexpr const char* kStage = R"({
  "name": "Stage",
  "transform": {
    "position": [0, 0, 5],
    "rotation": [0, 90, 0]
  },
  "components": [
    {
      "type": "Widget",
      "count": 7,
      "speed": 0.1,
      "label": "main",
      "kind": 1,
      "tint": [1, 0.5, 0, 1],
      "levels": [1, 1.2, 1.1],
      "target": "Track/Crate",
      "peer": "Track/Crate",
      "path": [
        {
          "position": [1, 0, 2],
          "wait": 0.5
        },
        {
          "position": [-1, 0, 4]
        }
      ]
    }
  ],
  "children": [
    {
      "name": "Track",
      "active": false,
      "layer": 8,
      "children": [
        {
          "name": "Crate",
          "template": "Prefabs/Crate",
          "transform": {
            "position": [2, 0, 0]
          },
          "components": [
            {
              "type": "Widget",
              "count": 4
            }
          ]
        }
      ]
    }
  ]
}
)";

TEST_F(TemplateTest, LoadsFieldsReferencesAndNestedInstances) {
  eng::GameObject* root = eng::Instantiate(scene, *eng::Template::Parse(kStage, "inline"));
  auto* w = root->GetComponent<Widget>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->count, 7);
  EXPECT_FLOAT_EQ(w->speed, 0.1f);
  EXPECT_EQ(w->kind, Kind::B);
  EXPECT_EQ(w->tint, eng::Color(1, 0.5f, 0, 1));
  ASSERT_EQ(w->path.size(), 2u);
  EXPECT_FLOAT_EQ(w->path[0].wait, 0.5f);
  EXPECT_FLOAT_EQ(w->path[1].wait, 0.0f);
  eng::GameObject* crate = root->Find("Track/Crate");
  ASSERT_NE(crate, nullptr);
  // The path "Track/Crate" starts from the object that holds the component, here the root.
  EXPECT_EQ(w->target.Get(), crate);
  EXPECT_EQ(w->peer.Get(), crate->GetComponent<Widget>());
  // The instance keeps its template's values unless overridden, and its own
  // references resolve inside the instance.
  auto* cw = crate->GetComponent<Widget>();
  EXPECT_EQ(cw->count, 4);
  EXPECT_EQ(cw->target.Get(), crate->Find("Lid"));
  // Crate has no "active" key of its own; it is inactive because its parent Track is.
  EXPECT_FALSE(crate->activeInHierarchy());
  EXPECT_EQ(root->Find("Track")->layer(), 8);
}

TEST_F(TemplateTest, InstantiatedUnderAParentTakesItsValuesAsLocal) {
  eng::GameObject* parent = scene.CreateObject("Parent");
  parent->transform().SetLocalPosition({100, 0, 0});
  eng::GameObject* root =
      eng::Instantiate(scene, *eng::Template::Parse(kStage, "inline"), &parent->transform());
  EXPECT_EQ(root->transform().parent(), &parent->transform());
  // The parent is unrotated and sits at x = 100, and the template's own position is (0, 0, 5), so
  // the world position is x = 100 and z = 5. Reading the template's values as world values would
  // give x = 0.
  EXPECT_NEAR(root->transform().position().x, 100, 1e-4);
  EXPECT_NEAR(root->transform().position().z, 5, 1e-4);
  EXPECT_NEAR(root->transform().localEulerAngles().y, 90, 1e-4);
}

TEST_F(TemplateTest, UntouchedTemplateSavesIdenticalAndChangesSurvive) {
  eng::GameObject* root = eng::Instantiate(scene, *eng::Template::Parse(kStage, "inline"));
  // The crate has to come back as a template reference plus its overrides; writing out its Lid
  // child would already break the match.
  EXPECT_EQ(eng::TemplateText(eng::SaveTemplate(*root)), std::string(kStage));

  root->Find("Track/Crate")->transform().SetLocalPosition({3, 0, 0});
  // Adds a fourth entry to the three in kStage, in a list whose length the reloaded object must
  // reproduce.
  root->GetComponent<Widget>()->levels.push_back(9);
  const std::string saved = eng::TemplateText(eng::SaveTemplate(*root));
  eng::GameObject* again = eng::Instantiate(scene, *eng::Template::Parse(saved, "saved"));
  EXPECT_FLOAT_EQ(again->Find("Track/Crate")->transform().localPosition().x, 3);
  EXPECT_EQ(again->GetComponent<Widget>()->levels.size(), 4u);
  EXPECT_NE(saved.find("\"template\": \"Prefabs/Crate\""), std::string::npos);
}

// Each entry of mentions must occur somewhere in the message, in no set order, so the wording
// around them may change freely.
struct ErrorCase {
  const char* what;
  const char* json;
  std::vector<std::string> mentions;
};

TEST_F(TemplateTest, ErrorsNameFileObjectComponentAndField) {
  // The numbers sit just past, or far past, a limit. 1e400 exceeds a double and already fails as
  // JSON, while 1e300 and 1e39 are valid doubles beyond the float maximum of about 3.4e38.
  // 2147483648 is one more than the largest 32-bit int. A layer of 4294967296 cut to 32 bits would
  // become 0, a valid layer, so the check has to come before any narrowing.
  const ErrorCase cases[] = {
      {"invalid JSON", R"({"name": "S", )", {"Stages/9.json", "invalid JSON"}},
      {"unknown type",
       R"({"name": "S", "children": [{"name": "Hole", "components": [{"type": "Nope"}]}]})",
       {"Stages/9.json", "\"S/Hole\"", "unknown component type \"Nope\""}},
      {"wrong field type",
       R"({"name": "S", "components": [{"type": "Widget", "count": "many"}]})",
       {"Stages/9.json", "\"S\"", "Widget", "\"count\"", "whole number"}},
      {"unknown field",
       R"({"name": "S", "components": [{"type": "Widget", "cuont": 1}]})",
       {"Widget", "\"cuont\""}},
      {"dangling reference",
       R"({"name": "S", "components": [{"type": "Widget", "target": "Missing/Thing"}]})",
       {"Stages/9.json", "Widget", "\"target\"", "Missing/Thing", "resolves to nothing"}},
      {"record field",
       R"({"name": "S", "components": [{"type": "Widget", "path": [{"wait": "x"}]}]})",
       {"Widget", "path[0].wait", "a number"}},
      {"missing nested template",
       R"({"name": "S", "children": [{"name": "C", "template": "Prefabs/None"}]})",
       {"Stages/9.json", "Prefabs/None", "missing"}},
      // Values of the wrong JSON kind are reported, never thrown as library errors.
      {"name not a text", R"({"name": 5})", {"Stages/9.json", "\"name\"", "a text", "5"}},
      {"instance name not a text",
       R"({"name": "S", "children": [{"name": [1], "template": "Prefabs/Crate"}]})",
       {"Stages/9.json", "\"name\"", "a text"}},
      {"components not a list",
       R"({"name": "S", "components": {"type": "Widget"}})",
       {"\"S\"", "\"components\"", "a list"}},
      {"component not an object",
       R"({"name": "S", "components": ["Widget"]})",
       {"\"S\"", "components[0]", "\"type\""}},
      {"override components not a list",
       R"({"name": "S", "children": [{"name": "C", "template": "Prefabs/Crate",
           "components": 3}]})",
       {"\"S/C\"", "\"components\"", "a list"}},
      {"override transform not a record",
       R"({"name": "S", "children": [{"name": "C", "template": "Prefabs/Crate",
           "transform": [1, 2, 3]}]})",
       {"\"S/C\"", "\"transform\"", "a record"}},
      {"number beyond double range",
       R"({"name": "S", "components": [{"type": "Widget",
           "speed": 1e400}]})",
       {"Stages/9.json", "invalid JSON"}},
      {"number beyond float range",
       R"({"name": "S", "components": [{"type": "Widget",
           "speed": 1e300}]})",
       {"Widget", "\"speed\"", "out of range"}},
      {"position beyond float range",
       R"({"name": "S", "transform": {"position": [0, 1e39, 0]}})",
       {"\"S\"", "transform.position", "out of range"}},
      // Integers beyond 32 bits are refused, not wrapped.
      {"int beyond 32 bits",
       R"({"name": "S", "components": [{"type": "Widget",
           "count": 2147483648}]})",
       {"Widget", "\"count\"", "out of range", "2147483648"}},
      {"negative int beyond 32 bits",
       R"({"name": "S", "components": [{"type": "Widget",
           "count": -2147483649}]})",
       {"Widget", "\"count\"", "out of range"}},
      {"enum beyond 32 bits",
       R"({"name": "S", "components": [{"type": "Widget",
           "kind": 18446744073709551615}]})",
       {"Widget", "\"kind\"", "out of range"}},
      {"layer of 2^32",
       R"({"name": "S", "layer": 4294967296})",
       {"\"S\"", "\"layer\"", "0 to 31", "4294967296"}},
      {"transform typo",
       R"({"name": "S", "transform": {"postion": [0, 0, 0]}})",
       {"\"S\"", "transform.postion", "no such field"}},
  };
  for (const auto& c : cases) {
    // A case that loads without complaint yields an empty string, in which none of the fragments
    // is found, so it fails too.
    const std::string error = ErrorOf(c.json);
    for (const auto& m : c.mentions)
      EXPECT_NE(error.find(m), std::string::npos) << c.what << ": " << error;
  }
  // All cases share one scene, so a single count at the end catches objects left over from any of
  // them.
  EXPECT_EQ(scene.ObjectCount(), 0u);  // nothing half-built is left behind
}

// The accepting side of the range checks: -2147483648 loads where -2147483649 is refused, and 31
// is the highest layer.
TEST_F(TemplateTest, IntegersAtThe32BitLimitsStillLoad) {
  eng::GameObject* root = eng::Instantiate(
      scene,
      *eng::Template::Parse(
          R"({"name": "S", "layer": 31, "components": [{"type": "Widget", "count": -2147483648}]})",
          "inline"));
  EXPECT_EQ(root->GetComponent<Widget>()->count, -2147483648);
  EXPECT_EQ(root->layer(), 31);
}

TEST_F(TemplateTest, ATemplateWhoseRootIsAnInstanceBuildsItsTemplateAndSavesBackUnchanged) {
  // The root itself names a template. Its name, scale and count replace those of Prefabs/Crate,
  // while Lid and the target reference are inherited.
  const std::string bigCrate = R"({
  "name": "Big Crate",
  "template": "Prefabs/Crate",
  "transform": {
    "scale": [2, 2, 2]
  },
  "components": [
    {
      "type": "Widget",
      "count": 9
    }
  ]
}
)";
  testing_support::WriteFile(dir / "Prefabs/Big Crate.json", bigCrate);
  // Instanced directly and as a child of another template.
  const auto tmpl = eng::Resources::Load<eng::Template>("Prefabs/Big Crate");
  ASSERT_NE(tmpl, nullptr);
  eng::GameObject* direct = eng::Instantiate(scene, *tmpl);
  // Here the templates are two deep: B is built from Big Crate, which in turn is built from Crate.
  eng::GameObject* nested = eng::Instantiate(
      scene, *eng::Template::Parse(
                 R"({"name": "S", "children": [{"name": "B", "template": "Prefabs/Big Crate"}]})",
                 "inline"));
  for (eng::GameObject* crate : {direct, nested->Find("B")}) {
    ASSERT_NE(crate, nullptr);
    auto* w = crate->GetComponent<Widget>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->count, 9);
    // The reference is declared in Prefabs/Crate but must resolve within each instance, so the two
    // crates point to two different Lid objects.
    EXPECT_EQ(w->target.Get(), crate->Find("Lid"));
    EXPECT_FLOAT_EQ(crate->transform().localScale().x, 2);
  }
  EXPECT_EQ(eng::TemplateText(eng::SaveTemplate(*direct)), bigCrate);
}

// Self refers to itself directly. A and B form a loop that passes through a child in one and
// through the root in the other, so both ways of nesting have to be followed.
TEST_F(TemplateTest, TemplatesThatContainThemselvesAreRefusedNamingTheChain) {
  testing_support::WriteFile(dir / "Prefabs/Self.json",
                             R"({"name": "X", "template": "Prefabs/Self"})");
  testing_support::WriteFile(
      dir / "Prefabs/A.json",
      R"({"name": "A", "children": [{"name": "b", "template": "Prefabs/B"}]})");
  testing_support::WriteFile(dir / "Prefabs/B.json", R"({"name": "B", "template": "Prefabs/A"})");
  const struct {
    const char* path;
    const char* chain;
  } cases[] = {
      {"Prefabs/Self", "Prefabs/Self -> Prefabs/Self"},
      {"Prefabs/A", "Prefabs/A -> Prefabs/B -> Prefabs/A"},
      {"Prefabs/B", "Prefabs/B -> Prefabs/A -> Prefabs/B"},
  };
  // The chain starts at the template being instantiated, so the same loop reads A, B, A from one
  // side and B, A, B from the other.
  for (const auto& c : cases) {
    // Loading a looping template succeeds; the loop is only refused when Instantiate follows the
    // nested paths.
    const auto tmpl = eng::Resources::Load<eng::Template>(c.path);
    ASSERT_NE(tmpl, nullptr) << c.path;
    try {
      eng::Instantiate(scene, *tmpl);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.path << " loaded";
    } catch (const eng::TemplateError& e) {
      EXPECT_NE(std::string(e.what()).find(c.chain), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("contains itself"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(TemplateTest, ResourcePathsNeverLeaveTheRoot) {
  // A real file just above the root: without it, a null result for "../outside" could simply mean
  // that nothing was there.
  testing_support::WriteFile(dir.path().parent_path() / "outside.json", "{}");
  // The third path begins inside the root and then climbs past it to the same outside file, so
  // looking only at how a path starts would not be enough.
  for (const char* bad : {"../outside", "/etc/passwd", "Prefabs/../../outside", ""}) {
    EXPECT_EQ(eng::Resources::Load<eng::Template>(bad), nullptr) << bad;
  }
  EXPECT_NE(eng::Resources::Load<eng::Template>("Prefabs/Crate"), nullptr);
  // Both results are alive during the comparison, so equality means that repeated loads share one
  // Template object.
  EXPECT_EQ(eng::Resources::Load<eng::Template>("Prefabs/Crate"),
            eng::Resources::Load<eng::Template>("Prefabs/Crate"));
  // The file lies in the parent of the temporary directory, not in the directory itself, so the
  // test removes it on its own.
  std::filesystem::remove(dir.path().parent_path() / "outside.json");
}

}  // namespace
