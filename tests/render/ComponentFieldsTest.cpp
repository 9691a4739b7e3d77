/*
 * Guards the JSON form of the visual, overlay and camera components. One test creates each type by
 * name through the registry; the other loads an authored object tree into a scene, saves it and
 * compares the two. A field that is read but not written, or the reverse, shows up as a difference
 * in the saved text.
 */
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "support/SceneFixture.h"

namespace {

using testing_support::SceneTest;

// Every visual, overlay and camera component, each field set away from its default,
// in the order the components list them. Loading and saving must give it back as is.
constexpr const char* kAuthored = R"({
  "name": "Stage Visuals",
  "components": [
    {"type": "MeshRenderer", "material": "Theme/Jelly", "mesh": "Capsule"},
    {"type": "ParticleSystem",
     "main": {"duration": 1.5, "loop": false, "playOnAwake": false, "startLifetime": 0.75,
              "maxParticles": 50},
     "emission": {"rateOverTime": 30}},
    {"type": "Animator", "controller": "Animators/Cow", "defaultState": "Idle", "speed": 1.5},
    {"type": "Animation", "defaultClip": "Stone", "clips": ["Stone", "Hit"]},
    {"type": "Camera", "fieldOfView": 45, "nearClipPlane": 0.5, "farClipPlane": 800},
    {"type": "CameraBrain",
     "defaultBlend": {"style": 7, "time": 1.5, "customCurve": [[0, 0], [0.5, 0.8], [1, 1]]}}
  ],
  "children": [
    {"name": "Follow Cam",
     "components": [
       {"type": "VirtualCamera", "priority": 20, "follow": ".", "followOffset": [0, 8, -14],
        "lookAt": ".", "lens": {"fieldOfView": 50, "nearClipPlane": 1, "farClipPlane": 500}}]},
    {"name": "Canvas",
     "components": [
       {"type": "Canvas", "renderMode": 2, "sortingOrder": 3},
       {"type": "CanvasGroup", "alpha": 0.5, "interactable": false, "blocksRaycasts": false,
        "ignoreParentGroups": true},
       {"type": "RectTransform", "sizeDelta": [200, 80], "pivot": [0, 1]},
       {"type": "Image", "color": [1, 0.5, 0, 0.25], "raycastTarget": false, "sprite": "UI/gem",
        "fillAmount": 0.5},
       {"type": "Text", "color": [0, 0, 0, 1], "text": "You reached 13m", "fontSize": 40,
        "font": "Fonts/Round"},
       {"type": "Button", "interactable": false},
       {"type": "Toggle", "isOn": false, "interactable": false, "graphic": "Canvas/Check"}],
     "children": [{"name": "Check", "components": [{"type": "Image"}]}]}
  ]
})";

TEST(ComponentFieldsTest, EveryTypeIsRegisteredUnderItsName) {
  // The list is kept by hand, so a new component type has to be added here and to kAuthored to be
  // covered.
  for (const char* type : {"MeshRenderer", "ParticleSystem", "Animator", "Animation", "Camera",
                           "CameraBrain", "VirtualCamera", "Canvas", "CanvasGroup", "RectTransform",
                           "Image", "Text", "Button", "Toggle"}) {
    auto c = eng::ComponentRegistry::Instance().Create(type);
    // Stops the test before a null result from an unknown name is dereferenced.
    ASSERT_TRUE(c) << type;
    EXPECT_STREQ(c->TypeName(), type);
  }
}

// A suite of its own, because GoogleTest does not let TEST and TEST_F share a suite name.
class ComponentFields : public SceneTest {};

// References must survive as well: follow and lookAt are written as a dot and the toggle's graphic
// as Canvas/Check, and each has to be saved in the same form. The bare Image on Check must come
// back with its type alone, so fields left at their defaults are not written.
TEST_F(ComponentFields, AuthoredValuesSurviveLoadAndSave) {
  auto tmpl = eng::Template::Parse(kAuthored, "visuals.json");
  eng::GameObject* root = eng::Instantiate(scene, *tmpl);
  // Both sides are dumped from JSON values with the same indent, so the line breaks in kAuthored
  // do not matter.
  EXPECT_EQ(eng::SaveTemplate(*root).dump(2), tmpl->json().dump(2));
}

}  // namespace
