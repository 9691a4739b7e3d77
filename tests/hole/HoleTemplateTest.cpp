/*
 * Loads a stage template holding the hole's components, checks that references, numbers, colours
 * and curves reach the right fields, then saves the tree, loads it again and compares. It needs
 * neither managers nor a running frame, so it covers loading and saving alone and no play
 * behaviour.
 */
#include <gtest/gtest.h>

#include "engine/core/Template.h"
#include "hole/GroundControl.h"
#include "hole/Hole.h"
#include "hole/HoleDragInput.h"
#include "hole/HoleSubMagnet.h"
#include "hole/HoleTrigger.h"
#include "hole/VeerManualTranslate.h"
#include "support/SceneFixture.h"

namespace {

// References are paths from the root that leave out the root's own name, so the object under
// "Stage" is "Hole Parent" and not "Stage/Hole Parent". The later curve key comes first on
// purpose, to show that loading sorts them.
constexpr const char* kStage = R"({"name": "Stage", "children": [
  {"name": "Ground Control", "components": [{"type": "GroundControl", "groundObject": "Ground Control/Ground"}],
   "children": [{"name": "Ground"}]},
  {"name": "Hole Parent", "children": [
    {"name": "Hole", "components": [{"type": "Hole",
       "moveParent": "Hole Parent", "groundGenerate": "Ground Control", "veerTouch": "Steering",
       "holeTrigger": "Hole Parent/Hole/Consumer", "obstacleLayer": 256, "hitColor": [1, 0.5, 0, 1],
       "resizeCurve": {"keys": [{"time": 1, "value": 2}, {"time": 0, "value": 1, "outTangent": 3}]}}],
     "children": [
       {"name": "Consumer", "components": [{"type": "HoleTrigger", "effectParent": "Hole Parent/Hole"}]},
       {"name": "Sub Magnet", "components": [{"type": "HoleSubMagnet", "hole": "Hole Parent/Hole"}]}]}]},
  {"name": "Steering", "components": [
    {"type": "VeerManualTranslate", "Target": "Hole Parent", "Space": 1, "Dampening": 5,
     "Multiplier": 2, "ScaleByTime": true, "DirectionB": [0, 0, 1]},
    {"type": "HoleDragInput", "veerTouch": "Steering", "unitsPerScreenWidth": 12}]}]})";

class HoleTemplateTest : public testing_support::SceneTest {};

TEST_F(HoleTemplateTest, StageTemplatesHoldTheHoleComponentsAndWriteThemBackUnchanged) {
  eng::GameObject* root = eng::Instantiate(scene, *eng::Template::Parse(kStage, "inline"));
  Hole* hole = root->GetComponentInChildren<Hole>();
  // Stops here if the hole is absent, since the checks below read through the pointer.
  ASSERT_NE(hole, nullptr);
  auto* veer = root->GetComponentInChildren<VeerManualTranslate>();
  EXPECT_EQ(hole->moveParent.Get(), root->Find("Hole Parent"));
  EXPECT_EQ(hole->GetGroundGenerator(), root->GetComponentInChildren<GroundControl>());
  EXPECT_EQ(hole->GetVeerTouch(), veer);
  EXPECT_EQ(hole->GetHoleTrigger(), root->GetComponentInChildren<HoleTrigger>());
  EXPECT_EQ(hole->obstacleLayer, 256);
  EXPECT_EQ(hole->hitColor, eng::Color(1, 0.5f, 0, 1));
  // Keys come sorted by time whatever order they were written in.
  EXPECT_FLOAT_EQ(hole->resizeCurve.Evaluate(0), 1);
  EXPECT_FLOAT_EQ(hole->resizeCurve.Evaluate(1), 2);
  EXPECT_EQ(root->GetComponentInChildren<HoleSubMagnet>()->hole.Get(), hole);
  EXPECT_EQ(root->GetComponentInChildren<HoleTrigger>()->effectParent.Get(), &hole->gameObject());
  EXPECT_EQ(root->GetComponentInChildren<GroundControl>()->groundObject.Get(),
            root->Find("Ground Control/Ground"));
  EXPECT_EQ(veer->Target.Get(), root->Find("Hole Parent"));
  // The template writes this as the number 1.
  EXPECT_EQ(veer->Space, eng::Space::Self);
  EXPECT_EQ(veer->Dampening, 5);
  EXPECT_EQ(veer->Multiplier, 2);
  EXPECT_TRUE(veer->ScaleByTime);
  EXPECT_EQ(veer->DirectionB, eng::Vec3(0, 0, 1));
  auto* drag = root->GetComponentInChildren<HoleDragInput>();
  EXPECT_EQ(drag->veerTouch.Get(), veer);
  EXPECT_EQ(drag->unitsPerScreenWidth, 12);

  // The first save is the reference, not kStage, whose spacing differs from saved text anyway.
  // Loading and saving once more must give the same text, so a field lost or altered on reading
  // its saved form shows up.
  const std::string saved = eng::TemplateText(eng::SaveTemplate(*root));
  eng::GameObject* again = eng::Instantiate(scene, *eng::Template::Parse(saved, "saved"));
  EXPECT_EQ(eng::TemplateText(eng::SaveTemplate(*again)), saved);
  // Between the keys the value depends on their tangents, which the values at times 0 and 1 would
  // not reveal. This shows that the written outTangent of 3 survives along with the keys.
  EXPECT_FLOAT_EQ(again->GetComponentInChildren<Hole>()->resizeCurve.Evaluate(0.5f),
                  hole->resizeCurve.Evaluate(0.5f));
}

}  // namespace
