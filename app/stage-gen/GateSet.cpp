/*
 * Builds a course's level gates and the stone template they share. Build stores that template
 * under kStone, and Gate places an instance of it by the same path, so the path and the child name
 * Rock tie the two together. The gate's check point finds its stone through full scene paths made
 * from the gate's own name.
 */
#include "app/stage-gen/GateSet.h"

#include "app/stage-gen/AssetCatalog.h"
#include "app/stage-gen/MaterialSet.h"

namespace {

using eng::Vec3;
using M = MaterialSet;

}  // namespace

// Pass level 2 and up gets a 7-unit rock; anything lower gets 5.
float GateSet::StoneSize(int passLevel) {
  return passLevel >= 2 ? 7.0f : 5.0f;
}

void GateSet::Build(AssetCatalog& c) {
  // The rock is a unit sphere scaled by the instance, so its world scale is its
  // diameter: the cover point sits half of it above the hole.
  TemplateNode rock = TemplateNode::Shape("Rock", "Sphere", M::kStone, {0, 0.5f, 0}, {1, 1, 1});
  rock.Child(TemplateNode::Shape("Chip A", "Sphere", M::kStone, {0.32f, 0.2f, 0.18f},
                                 {0.42f, 0.36f, 0.4f}))
      .Child(TemplateNode::Shape("Chip B", "Sphere", M::kStone, {-0.28f, -0.25f, -0.2f},
                                 {0.38f, 0.3f, 0.36f}));
  TemplateNode stone("Stone");
  stone.Add("Animator", {{"defaultState", "Wait"}}).Add("StonePose").Child(std::move(rock));
  c.AddTemplate(kStone, stone);
}

TemplateNode GateSet::Gate(int index, float z, int passLevel, float halfWidth) {
  const std::string name = "Gate " + std::to_string(index);
  // Spells out where the gate hangs, so renaming it, Stone or Rock means changing these paths too.
  const std::string path = "Check Point/" + name;
  const float size = StoneSize(passLevel);
  // Pillars stand 1.5 units outside halfWidth, and the line and banner span between them.
  const float half = halfWidth + 1.5f;
  // With halfWidth 5 and pass level 1, half is 6.5 and the stone's centre lands at x 10, leaving
  // its near side at 7.5, one unit beyond the pillar's centre.
  TemplateNode stone = TemplateNode::Instance("Stone", kStone);
  // Waits beside the road just past the line, where the hole meets it.
  stone.At({half + size * 0.5f + 1, 0, 3}).Scale({size, size, size});
  TemplateNode g(name);
  g.At({0, 0, z}).Add("StageCheckPoint", {{"checkType", 0},
                                          {"passLevel", passLevel},
                                          {"offsetZ", kStoneCueOffsetZ},
                                          {"stoneObject", path + "/Stone/Rock"},
                                          {"stoneAnimation", path + "/Stone"}});
  g.Child(
       TemplateNode::Shape("Line", "Cube", M::kLinePaint, {0, 0.012f, 0}, {2 * half, 0.02f, 0.6f}))
      .Child(TemplateNode::Shape("Pillar L", "Cylinder", M::kMarker, {-half, 2.5f, 0},
                                 {0.6f, 2.5f, 0.6f}))
      .Child(TemplateNode::Shape("Pillar R", "Cylinder", M::kMarker, {half, 2.5f, 0},
                                 {0.6f, 2.5f, 0.6f}))
      .Child(TemplateNode::Shape("Banner", "Cube", passLevel == 1 ? M::kRankMid : M::kRankHigh,
                                 {0, 4.6f, 0}, {2 * half, 0.9f, 0.25f}))
      .Child(std::move(stone));
  return g;
}
