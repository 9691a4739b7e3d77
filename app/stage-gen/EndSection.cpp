#include "app/stage-gen/EndSection.h"

#include <string>

#include "app/stage-gen/EffectSet.h"
#include "app/stage-gen/MaterialSet.h"
#include "app/stage-gen/PrefabSet.h"

namespace {

using eng::Vec3;
using M = MaterialSet;

constexpr int kGroundLayer = PrefabSet::kGroundLayer;
// Each end point's rank tier, as the ending reads it: 0 to 3, 4 to 6, 7 to 12.
constexpr int kMidTierFrom = 4;
constexpr int kHighTierFrom = 7;
// The rank sign's picture size in the overlay's row, as the greyed-out signs have it.
constexpr float kSignWidth = 120;
constexpr float kSignHeight = 150;
// On the road the sign is 3 by 3.75 units, leaning back 30 degrees.
constexpr float kSignScale = 0.025f;
constexpr float kSignLean = 30;
// How far from the road's middle the sign and the size label stand, clear of the
// widest hole rolling down the middle.
constexpr float kSideOffset = 6;
// The size label: 48-pixel letters at 0.036 units a pixel, 1.7 units high. Its box
// ends where the widest hole's rim passes and the text keeps to that end, so a size
// such as "6.8m" reaches out no further than it must towards the left edge of the
// end camera's view, where the nearest marks are seen large.
constexpr int kLabelFontSize = 48;
constexpr float kLabelScale = 0.036f;
constexpr float kLabelWidth = 160;
constexpr float kLabelHeight = 70;
constexpr float kLabelInnerEdge = 2.64f;

std::string Num(int i) {
  return std::to_string(i);
}

eng::Json Box(const Vec3& size, const Vec3& center) {
  return {{"center", TemplateNode::Vec(center)}, {"size", TemplateNode::Vec(size)}};
}

// A small repeatable wobble so the confetti is not all in a line.
float Wobble(int i, float amount) {
  const unsigned n = static_cast<unsigned>(i) * 2654435761u;
  return amount * (static_cast<float>((n >> 8) & 0xFF) / 255.0f - 0.5f);
}

// The size the hole has when it stops at a mark, painted on the mark beside the lane
// the hole rolls down, white with a dark edge so it reads on every tier's colour.
TemplateNode SizeCanvas() {
  TemplateNode size("Size");
  size.Add("RectTransform", {{"sizeDelta", {kLabelWidth, kLabelHeight}}})
      .Add("Text", {{"fontSize", kLabelFontSize},
                    {"alignment", 2},
                    {"outlineColor", {0.157, 0.118, 0.235, 1}},
                    {"outlineWidth", 4}});
  TemplateNode canvas("Canvas");
  canvas.At({-kLabelInnerEdge - 0.5f * kLabelWidth * kLabelScale, 0.05f, 0})
      .Rotate({90, 0, 0})
      .Scale({kLabelScale, kLabelScale, kLabelScale})
      .Add("Canvas", {{"renderMode", 2}})
      .Child(std::move(size));
  return canvas;
}

// The rank's sign stands at the mark's other side, leaning back towards the end
// camera, until the hole reaches the mark and the sign joins the overlay's rank row.
TemplateNode RankSign(int i) {
  TemplateNode sign("Rank");
  sign.At({kSideOffset, kSignHeight * kSignScale * 0.5f, 0})
      .Rotate({kSignLean, 0, 0})
      .Scale({kSignScale, kSignScale, kSignScale})
      .Add("Canvas", {{"renderMode", 2}})
      .Add("RectTransform", {{"sizeDelta", {kSignWidth, kSignHeight}}})
      .Add("Image", {{"raycastTarget", false}, {"sprite", "UI/Rank/Rank" + Num(i)}});
  return sign;
}

TemplateNode EndPoint(int i, float z, float floorWidth) {
  const char* tier = i >= kHighTierFrom  ? M::kMarkHigh
                     : i >= kMidTierFrom ? M::kMarkMid
                                         : M::kMarkLow;
  TemplateNode point("Point " + Num(i));
  // The sign comes after the size canvas so the designer's labelling finds that one.
  point.At({0, 0, z})
      .Child(TemplateNode::Shape("Mark", "Cube", tier, {0, 0.015f, 0},
                                 {floorWidth - 2, 0.02f, EndSection::kEndPointStep - 0.6f}))
      .Child(SizeCanvas())
      .Child(RankSign(i));
  return point;
}

TemplateNode Model(float floorWidth, float floorLength) {
  TemplateNode floor("Floor");
  floor.Layer(kGroundLayer)
      .At({0, 0, floorLength / 2 - 2})
      .Scale({floorWidth / 10, 1, floorLength / 10})
      .Add("MeshRenderer", {{"material", M::kFloor}, {"mesh", "Plane"}})
      .Add("BoxCollider", Box({10, 1, 10}, {0, -0.5f, 0}));
  TemplateNode model("Model");
  model.Child(std::move(floor))
      .Child(TemplateNode::Shape("Finish Line", "Cube", M::kLinePaint, {0, 0.012f, 0},
                                 {floorWidth, 0.02f, 1}));
  return model;
}

// The three end decorations, past the last mark.
TemplateNode Decor() {
  const float decorZ = EndSection::kFirstEndPoint +
                       EndSection::kEndPointStep * (EndSection::kEndPointCount - 1) + 16;
  TemplateNode animal("Animal");
  animal.At({0, 0, decorZ})
      .Child(TemplateNode::Shape("Body", "Sphere", M::kFur, {0, 3, 0}, {5, 4, 7}))
      .Child(TemplateNode::Shape("Head", "Sphere", M::kFur, {0, 5.5f, 3.5f}, {3, 3, 3}))
      .Child(TemplateNode::Shape("Ear L", "Cone", M::kPaint, {-1, 7.3f, 3.5f}, {0.8f, 1.4f, 0.8f}))
      .Child(TemplateNode::Shape("Ear R", "Cone", M::kPaint, {1, 7.3f, 3.5f}, {0.8f, 1.4f, 0.8f}));
  TemplateNode airplane("Airplane");
  airplane.At({0, 0, decorZ})
      .Child(TemplateNode::Shape("Fuselage", "Capsule", M::kMarker, {0, 3, 0}, {2.4f, 4, 2.4f})
                 .Rotate({90, 0, 0}))
      .Child(TemplateNode::Shape("Wings", "Cube", M::kPaint, {0, 3, 0.5f}, {14, 0.3f, 2.4f}))
      .Child(TemplateNode::Shape("Tail", "Cube", M::kPaint, {0, 4.6f, -3.4f}, {0.3f, 2.4f, 1.4f}));
  TemplateNode vehicle("Vehicle");
  vehicle.At({0, 0, decorZ})
      .Child(TemplateNode::Shape("Body", "Cube", M::kPaint, {0, 2.2f, 0}, {5, 2.6f, 8}))
      .Child(TemplateNode::Shape("Cabin", "Cube", M::kGlass, {0, 4, 2}, {4.4f, 1.6f, 3}));
  for (float x : {-2.4f, 2.4f})
    for (float wz : {-2.6f, 2.6f})
      vehicle.Child(
          TemplateNode::Shape(std::string("Wheel ") + (x < 0 ? "L" : "R") + (wz < 0 ? "B" : "F"),
                              "Cylinder", M::kRubber, {x, 0.9f, wz}, {1.8f, 0.3f, 1.8f})
              .Rotate({0, 0, 90}));
  TemplateNode decor("Decor");
  decor.Child(std::move(animal)).Child(std::move(airplane)).Child(std::move(vehicle));
  return decor;
}

}  // namespace

TemplateNode EndSection::Build(float lineZ, float floorWidth, float floorLength) {
  TemplateNode points("Points");
  TemplateNode particles("Particles");
  eng::Json endPoints = eng::Json::array();
  eng::Json endParticles = eng::Json::array();
  for (int i = 0; i < kEndPointCount; ++i) {
    const float z = kFirstEndPoint + kEndPointStep * static_cast<float>(i);
    points.Child(EndPoint(i, z, floorWidth));
    endPoints.push_back("Check Point/End/Points/Point " + Num(i));
    TemplateNode confetti = TemplateNode::Instance("Confetti " + Num(i), EffectSet::kConfetti);
    confetti.At({Wobble(i, 4), 3, z}).Inactive();
    particles.Child(std::move(confetti));
    endParticles.push_back("Check Point/End/Particles/Confetti " + Num(i));
  }
  TemplateNode end("End");
  end.At({0, 0, lineZ})
      .Add("StageCheckPoint", {{"checkType", 1},
                               {"endPoints", endPoints},
                               {"endParticles", endParticles},
                               {"endObjects",
                                {"Check Point/End/Decor/Animal", "Check Point/End/Decor/Airplane",
                                 "Check Point/End/Decor/Vehicle"}}});
  end.Child(Model(floorWidth, floorLength))
      .Child(std::move(points))
      .Child(std::move(particles))
      .Child(Decor());
  return end;
}
