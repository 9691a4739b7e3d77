/*
 * Builds a scene from template text, checks that the components took their values, and lets it run
 * to show that they work in the simulation. The result is then saved, built again in a second
 * scene and saved once more, and the two saved texts must be identical.
 */
#include <gtest/gtest.h>

#include "PhysicsScene.h"
#include "engine/core/Template.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {
namespace {

// The crate's box is 2 high and centred 0.5 above the object, so its underside is 0.5 below the
// object's position. The crate therefore falls from 3 and comes to rest at 0.5 on ground whose top
// is at 0.
constexpr const char* kStage = R"({
  "name": "Stage",
  "children": [
    {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Crate", "transform": {"position": [0, 3, 0]},
     "components": [
       {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 2, 1]},
       {"type": "Rigidbody", "mass": 2.5, "drag": 0.5, "angularDrag": 1,
        "useGravity": true, "isKinematic": false, "freezeRotation": true}]},
    {"name": "Zone", "transform": {"position": [8, 0, 0]}, "components": [
       {"type": "SphereCollider", "isTrigger": true, "radius": 2},
       {"type": "CapsuleCollider", "radius": 0.25, "height": 3, "direction": 0}]},
    {"name": "Hole", "components": [
       {"type": "MeshCollider"},
       {"type": "PolygonCollider2D", "paths": [
         {"points": [[-5, -5], [5, -5], [5, 5], [-5, 5]]}]}]}
  ]
})";

TEST(PhysicsSerialisation, TemplatesBuildWorkingComponentsAndSaveThemBack) {
  PhysicsScene s;
  eng::GameObject* root = eng::Instantiate(s.scene, *eng::Template::Parse(kStage, "inline"));
  auto* crate = root->Find("Crate")->GetComponent<eng::Rigidbody>();
  ASSERT_NE(crate, nullptr);
  EXPECT_FLOAT_EQ(crate->mass(), 2.5f);
  EXPECT_FLOAT_EQ(crate->drag(), 0.5f);
  EXPECT_TRUE(crate->freezeRotation());
  auto* box = root->Find("Crate")->GetComponent<eng::BoxCollider>();
  EXPECT_EQ(box->center(), eng::Vec3(0, 0.5f, 0));
  auto* sphere = root->Find("Zone")->GetComponent<eng::SphereCollider>();
  EXPECT_TRUE(sphere->isTrigger());
  EXPECT_FLOAT_EQ(sphere->radius(), 2.0f);
  auto* capsule = root->Find("Zone")->GetComponent<eng::CapsuleCollider>();
  EXPECT_EQ(capsule->direction(), 0);
  auto* shape = root->Find("Hole")->GetComponent<eng::PolygonCollider2D>();
  ASSERT_EQ(shape->pathCount(), 1);
  EXPECT_EQ(shape->GetPath(0).size(), 4u);

  s.Seconds(2.0f);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);  // its box is 2 high, raised 0.5

  const eng::Json saved = eng::SaveTemplate(*root);
  const std::string text = eng::TemplateText(saved);
  // These match the text to the letter, including the space after the colon, so they depend on how
  // TemplateText lays out its output as well as on the values.
  for (const char* expected :
       {"\"freezeRotation\": true", "\"isTrigger\": true", "\"direction\": 0", "\"points\""})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  // This scene is never stepped, so nothing moves between building the copy and saving it.
  PhysicsScene again;
  eng::GameObject* copy = eng::Instantiate(again.scene, *eng::Template::Parse(text, "saved"));
  // Compared with the first save and not with kStage, because the crate has fallen since kStage
  // was loaded. A field lost or altered on the way in or out would make the texts differ.
  EXPECT_EQ(eng::TemplateText(eng::SaveTemplate(*copy)), text);
}

}  // namespace
}  // namespace physics_test
