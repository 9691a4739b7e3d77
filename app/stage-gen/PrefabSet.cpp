#include "app/stage-gen/PrefabSet.h"

#include <vector>

#include "app/stage-gen/AssetCatalog.h"
#include "app/stage-gen/EffectSet.h"
#include "app/stage-gen/MaterialSet.h"
#include "game/Definition.h"

namespace {

using eng::Vec3;
using M = MaterialSet;
using E = EffectSet;

struct Shape {
  const char* mesh;
  const char* material;
  Vec3 position;
  Vec3 scale;
  Vec3 rotation{0, 0, 0};
};

struct Waypoint {
  Vec3 pos;
  float duration;
  float delay;
};

// One obstacle: its kind, its collider box (standing on the ground at y 0) and its
// model. The first shape's material decides which theme family it belongs to.
struct ObstacleDesc {
  const char* name;
  int level;
  ObstacleScoreType score;
  const char* effect;
  Vec3 box;
  std::vector<Shape> shapes;
  ObstacleUnitType unit = ObstacleUnitType::STATIC;
  ObstacleTriggerType trigger = ObstacleTriggerType::NONE;
  float triggerZOffset = 0;
  Vec3 triggerEndOffset{0, 0, 0};
  std::vector<Waypoint> path;
  // How far under the ground the magnet's point sits for it; 0 for its level's depth.
  float sinkDepth = 0;
  // Height of the collider's bottom above the obstacle's foot: something floating.
  float lift = 0;
};

// The magnet lifts a body towards a point above the hole's trigger that rises with
// the body's height times its mass, and drains the mass as it pulls. A mass that
// puts that point half a unit under the ground makes everything sink at once,
// whatever its size, instead of hovering until the hole has passed it.
float SinkingMass(float height, float depth) {
  const float triggerTop = PrefabSet::kHoleTriggerCentreY + PrefabSet::kHoleTriggerHeight / 2;
  return (-depth - PrefabSet::kHoleTriggerCentreY) / (triggerTop + height);
}

// How far under the ground the magnet's point sits for each level. The last level's
// things are wide for the hole: pulled only just under the rim they tip against it
// and bounce out, so they are pulled deeper and drop before they can tip.
constexpr float kSinkDepth[] = {0.5f, 0.5f, 1.2f};
// Low, round or long things at the last level roll on the rim when pulled that deep.
constexpr float kShallowSink = 0.8f;
constexpr float kBalloonLift = 6.0f;

// Falling into the hole should look quick at every size, so bigger things get
// more extra gravity.
constexpr float kGravityByLevel[] = {3, 5, 8};

TemplateNode ShapeNode(const std::string& name, const Shape& s) {
  TemplateNode n(name);
  n.At(s.position).Scale(s.scale);
  if (s.rotation != Vec3(0, 0, 0)) n.Rotate(s.rotation);
  n.Add("MeshRenderer", {{"material", s.material}, {"mesh", s.mesh}});
  return n;
}

TemplateNode Model(const std::vector<Shape>& shapes) {
  TemplateNode model("Model");
  for (size_t i = 0; i < shapes.size(); ++i)
    model.Child(ShapeNode(i == 0 ? std::string("Body") : "Part " + std::to_string(i), shapes[i]));
  return model;
}

eng::Json PathJson(const std::vector<Waypoint>& path) {
  eng::Json out = eng::Json::array();
  for (const Waypoint& w : path)
    out.push_back(
        {{"Pos", TemplateNode::Vec(w.pos)}, {"Duration", w.duration}, {"Delay", w.delay}});
  return out;
}

eng::Json ObstacleFields(const ObstacleDesc& d) {
  eng::Json f = {{"obstacleType", static_cast<int>(d.score)},
                 {"unitType", static_cast<int>(d.unit)},
                 {"unitLevel", d.level},
                 {"destroyEffect", d.effect},
                 {"gravityScale", kGravityByLevel[d.level]},
                 {"autoScale", false},
                 {"triggerType", static_cast<int>(d.trigger)},
                 {"triggerZOffset", d.triggerZOffset},
                 {"triggerEndOffset", TemplateNode::Vec(d.triggerEndOffset)},
                 {"groundLayer", 1 << PrefabSet::kGroundLayer}};
  if (!d.path.empty()) f["movementPath"] = PathJson(d.path);
  return f;
}

// The obstacle's own object carries the collider and the body the hole works on.
TemplateNode ObstacleNode(const ObstacleDesc& d, const Vec3& at = {0, 0, 0}) {
  TemplateNode n(d.name);
  n.Layer(PrefabSet::kObstacleLayer);
  if (at != Vec3(0, 0, 0)) n.At(at);
  n.Add("BoxCollider", {{"center", TemplateNode::Vec(Vec3(0, d.lift + d.box.y / 2, 0))},
                        {"size", TemplateNode::Vec(d.box)}});
  n.Add("Rigidbody",
        {{"mass", SinkingMass(d.box.y, d.sinkDepth > 0 ? d.sinkDepth : kSinkDepth[d.level])},
         {"isKinematic", true},
         {"freezeRotation", true}});
  n.Add("Obstacle", ObstacleFields(d));
  n.Child(Model(d.shapes));
  return n;
}

std::vector<Shape> Wheels(float halfWidth, float halfLength, float radius, float y) {
  std::vector<Shape> out;
  for (float x : {-halfWidth, halfWidth})
    for (float z : {-halfLength, halfLength})
      out.push_back(
          {"Cylinder", M::kRubber, {x, y, z}, {radius * 2, 0.08f, radius * 2}, {0, 0, 90}});
  return out;
}

std::vector<Shape> With(std::vector<Shape> a, const std::vector<Shape>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Sizes follow the hole: each level's things fit through the hole as it is when
// the level starts (2.0, 2.5 and 4.8 across), with room to spare, so the magnet can
// drop them whole instead of leaving them across the rim.
// clang-format off
std::vector<ObstacleDesc> LevelZero() {
  using S = ObstacleScoreType;
  using T = ObstacleTriggerType;
  using U = ObstacleUnitType;
  return {
      {"Cone", 0, S::SAFE, E::kPop, {0.7f, 0.85f, 0.7f},
       {{"Cone", M::kObject, {0, 0.45f, 0}, {0.6f, 0.8f, 0.6f}},
        {"Cube", M::kMarker, {0, 0.05f, 0}, {0.7f, 0.1f, 0.7f}}}},
      {"Barrel", 0, S::SAFE, E::kPop, {0.7f, 0.9f, 0.7f},
       {{"Cylinder", M::kObject, {0, 0.45f, 0}, {0.7f, 0.45f, 0.7f}},
        {"Cylinder", M::kRubber, {0, 0.62f, 0}, {0.74f, 0.03f, 0.74f}}}},
      {"Crate", 0, S::SAFE, E::kPop, {0.8f, 0.8f, 0.8f},
       {{"Cube", M::kObject, {0, 0.4f, 0}, {0.8f, 0.8f, 0.8f}}}},
      {"Jelly Cube", 0, S::SAFE, E::kJellySplash, {0.75f, 0.75f, 0.75f},
       {{"Cube", M::kJelly, {0, 0.375f, 0}, {0.75f, 0.75f, 0.75f}}}},
      {"Jelly Ball", 0, S::SAFE, E::kJellySplash, {0.8f, 0.8f, 0.8f},
       {{"Sphere", M::kJelly, {0, 0.4f, 0}, {0.8f, 0.8f, 0.8f}}}},
      {"Hydrant", 0, S::SAFE, E::kPop, {0.6f, 0.8f, 0.45f},
       {{"Cylinder", M::kObject, {0, 0.3f, 0}, {0.4f, 0.3f, 0.4f}},
        {"Sphere", M::kPaint, {0, 0.62f, 0}, {0.4f, 0.4f, 0.4f}},
        {"Cylinder", M::kPaint, {0, 0.4f, 0}, {0.15f, 0.3f, 0.15f}, {0, 0, 90}}}},
      {"Bush", 0, S::SAFE, E::kLeaves, {0.85f, 0.65f, 0.85f},
       {{"Sphere", M::kLeaf, {0, 0.33f, 0}, {0.85f, 0.65f, 0.85f}}}},
      {"Mailbox", 0, S::SAFE, E::kPop, {0.5f, 1.05f, 0.6f},
       {{"Cube", M::kObject, {0, 0.85f, 0}, {0.45f, 0.35f, 0.6f}},
        {"Cylinder", M::kRubber, {0, 0.35f, 0}, {0.12f, 0.35f, 0.12f}}}},
      {"Bomb", 0, S::BOMB, E::kExplosion, {0.8f, 0.8f, 0.8f},
       {{"Sphere", M::kBomb, {0, 0.4f, 0}, {0.8f, 0.8f, 0.8f}},
        {"Cylinder", M::kFuse, {0, 0.88f, 0}, {0.1f, 0.1f, 0.1f}}}},
      {"Flower Pot", 0, S::NONE, E::kSparkle, {0.5f, 0.8f, 0.5f},
       {{"Cylinder", M::kObject, {0, 0.2f, 0}, {0.5f, 0.2f, 0.5f}},
        {"Sphere", M::kPaint, {0, 0.58f, 0}, {0.45f, 0.45f, 0.45f}}}},
      {"Lamp Post", 0, S::NONE, E::kSparkle, {0.35f, 2.4f, 0.35f},
       {{"Cylinder", M::kRubber, {0, 1.1f, 0}, {0.18f, 1.1f, 0.18f}},
        {"Sphere", M::kGlass, {0, 2.3f, 0}, {0.35f, 0.35f, 0.35f}}}},
      {"Duckling", 0, S::SAFE, E::kFeathers, {0.6f, 0.85f, 0.8f},
       {{"Sphere", M::kJelly, {0, 0.3f, 0}, {0.6f, 0.5f, 0.75f}},
        {"Sphere", M::kJelly, {0, 0.65f, 0.25f}, {0.35f, 0.35f, 0.35f}},
        {"Cone", M::kFuse, {0, 0.62f, 0.45f}, {0.12f, 0.2f, 0.12f}, {90, 0, 0}}},
       U::MOVEMENT, T::NONE, 0, {0, 0, 0},
       {{{0, 0, 0}, 0.1f, 0}, {{2.5f, 0, 0}, 1.6f, 0.3f}, {{0, 0, 0}, 1.6f, 0.3f}}},
      {"Puppy", 0, S::SAFE, E::kPop, {0.5f, 0.85f, 0.9f},
       {{"Cube", M::kFur, {0, 0.35f, 0}, {0.5f, 0.4f, 0.8f}},
        {"Cube", M::kFur, {0, 0.65f, 0.42f}, {0.4f, 0.38f, 0.38f}},
        {"Cube", M::kRubber, {0, 0.62f, 0.63f}, {0.12f, 0.1f, 0.06f}}},
       U::STATIC, T::CHASE, -10},
      {"Kitten", 0, S::SAFE, E::kPop, {0.45f, 0.75f, 0.75f},
       {{"Cube", M::kPaint, {0, 0.3f, 0}, {0.42f, 0.35f, 0.7f}},
        {"Cube", M::kPaint, {0, 0.58f, 0.35f}, {0.36f, 0.32f, 0.32f}},
        {"Cone", M::kPaint, {0.1f, 0.8f, 0.35f}, {0.1f, 0.14f, 0.1f}},
        {"Cone", M::kPaint, {-0.1f, 0.8f, 0.35f}, {0.1f, 0.14f, 0.1f}}},
       U::STATIC, T::AVOID, -8},
      {"Cart", 0, S::SAFE, E::kCrash, {0.7f, 0.8f, 0.95f},
       With({{"Cube", M::kObject, {0, 0.5f, 0}, {0.7f, 0.5f, 0.9f}}}, Wheels(0.3f, 0.32f, 0.12f, 0.12f)),
       U::STATIC, T::TRANSLATE, -9, {3, 0, 0}},
  };
}

std::vector<ObstacleDesc> LevelOne() {
  using S = ObstacleScoreType;
  using T = ObstacleTriggerType;
  using U = ObstacleUnitType;
  return {
      {"Car", 1, S::SAFE, E::kCrash, {1.0f, 1.1f, 1.7f},
       With({{"Cube", M::kObject, {0, 0.45f, 0}, {1.0f, 0.5f, 1.7f}},
             {"Cube", M::kGlass, {0, 0.88f, -0.1f}, {0.85f, 0.38f, 0.9f}}},
            Wheels(0.5f, 0.55f, 0.2f, 0.2f))},
      {"Van", 1, S::SAFE, E::kCrash, {1.1f, 1.4f, 1.8f},
       With({{"Cube", M::kObject, {0, 0.75f, 0}, {1.1f, 1.1f, 1.8f}},
             {"Cube", M::kGlass, {0, 1.0f, 0.86f}, {0.95f, 0.4f, 0.1f}}},
            Wheels(0.55f, 0.6f, 0.2f, 0.2f))},
      {"Tree", 1, S::SAFE, E::kLeaves, {1.4f, 2.3f, 1.4f},
       {{"Cylinder", M::kObject, {0, 0.5f, 0}, {0.3f, 0.5f, 0.3f}},
        {"Sphere", M::kLeaf, {0, 1.6f, 0}, {1.4f, 1.4f, 1.4f}}}},
      {"Bench", 1, S::SAFE, E::kPop, {1.5f, 1.05f, 0.6f},
       {{"Cube", M::kObject, {0, 0.45f, 0}, {1.5f, 0.12f, 0.6f}},
        {"Cube", M::kObject, {0, 0.8f, -0.25f}, {1.5f, 0.5f, 0.1f}},
        {"Cube", M::kRubber, {-0.62f, 0.2f, 0}, {0.1f, 0.4f, 0.5f}},
        {"Cube", M::kRubber, {0.62f, 0.2f, 0}, {0.1f, 0.4f, 0.5f}}}},
      {"Kiosk", 1, S::SAFE, E::kCrash, {1.4f, 1.8f, 1.4f},
       {{"Cube", M::kObject, {0, 0.8f, 0}, {1.3f, 1.6f, 1.3f}},
        {"Cube", M::kPaint, {0, 1.68f, 0}, {1.4f, 0.15f, 1.4f}}}},
      {"Jelly Stack", 1, S::SAFE, E::kJellySplash, {1.2f, 2.1f, 1.2f},
       {{"Cube", M::kJelly, {0, 0.5f, 0}, {1.2f, 1.0f, 1.2f}},
        {"Cube", M::kJelly, {0, 1.35f, 0}, {0.9f, 0.7f, 0.9f}},
        {"Cube", M::kJelly, {0, 1.9f, 0}, {0.6f, 0.4f, 0.6f}}}},
      {"Bomb Big", 1, S::BOMB, E::kExplosion, {1.3f, 1.3f, 1.3f},
       {{"Sphere", M::kBomb, {0, 0.65f, 0}, {1.3f, 1.3f, 1.3f}},
        {"Cylinder", M::kFuse, {0, 1.4f, 0}, {0.16f, 0.14f, 0.16f}}}},
      {"Street Lamp", 1, S::NONE, E::kSparkle, {0.5f, 3.6f, 0.5f},
       {{"Cylinder", M::kRubber, {0, 1.7f, 0}, {0.25f, 1.7f, 0.25f}},
        {"Sphere", M::kGlass, {0, 3.5f, 0}, {0.5f, 0.5f, 0.5f}}}},
      {"Dog", 1, S::SAFE, E::kPop, {0.8f, 1.4f, 1.4f},
       {{"Cube", M::kFur, {0, 0.6f, 0}, {0.8f, 0.65f, 1.2f}},
        {"Cube", M::kFur, {0, 1.08f, 0.62f}, {0.62f, 0.58f, 0.58f}},
        {"Cube", M::kRubber, {0, 1.02f, 0.94f}, {0.18f, 0.14f, 0.08f}}},
       U::STATIC, T::CHASE, -12},
      {"Sheep", 1, S::SAFE, E::kFeathers, {1.0f, 1.3f, 1.35f},
       {{"Sphere", M::kFur, {0, 0.7f, 0}, {1.0f, 0.9f, 1.2f}},
        {"Cube", M::kRubber, {0, 0.95f, 0.62f}, {0.42f, 0.42f, 0.42f}}},
       U::STATIC, T::AVOID, -10},
      {"Trailer", 1, S::SAFE, E::kCrash, {1.3f, 1.3f, 2.0f},
       With({{"Cube", M::kObject, {0, 0.75f, 0}, {1.3f, 1.0f, 2.0f}}}, Wheels(0.6f, 0.6f, 0.22f, 0.22f)),
       U::STATIC, T::TRANSLATE, -12, {-4, 0, 0}},
  };
}

std::vector<ObstacleDesc> LevelTwo() {
  using S = ObstacleScoreType;
  using T = ObstacleTriggerType;
  using U = ObstacleUnitType;
  return {
      {"House", 2, S::SAFE, E::kDust, {3.0f, 3.8f, 3.0f},
       {{"Cube", M::kBuilding, {0, 1.2f, 0}, {2.8f, 2.4f, 2.8f}},
        {"Cone", M::kPaint, {0, 3.1f, 0}, {3.0f, 1.4f, 3.0f}}}},
      {"Tower", 2, S::SAFE, E::kDust, {2.6f, 5.6f, 2.6f},
       {{"Cube", M::kBuilding, {0, 2.8f, 0}, {2.6f, 5.6f, 2.6f}},
        {"Cube", M::kRubber, {0, 5.7f, 0}, {2.0f, 0.2f, 2.0f}}}},
      {"Shop", 2, S::SAFE, E::kDust, {3.2f, 2.8f, 2.8f},
       {{"Cube", M::kBuilding, {0, 1.3f, 0}, {3.2f, 2.6f, 2.6f}},
        {"Cube", M::kPaint, {0, 1.9f, 1.5f}, {3.2f, 0.15f, 0.7f}, {-15, 0, 0}}}},
      {"Bus", 2, S::SAFE, E::kCrash, {1.9f, 2.3f, 3.3f},
       With({{"Cube", M::kObject, {0, 1.2f, 0}, {1.9f, 1.8f, 3.3f}},
             {"Cube", M::kGlass, {0, 1.55f, 0}, {1.94f, 0.6f, 2.8f}}},
            Wheels(0.9f, 1.1f, 0.32f, 0.32f)),
       U::STATIC, T::NONE, 0, {0, 0, 0}, {}, kShallowSink},
      {"Big Tree", 2, S::SAFE, E::kLeaves, {3.0f, 4.5f, 3.0f},
       {{"Cylinder", M::kObject, {0, 1.0f, 0}, {0.6f, 1.0f, 0.6f}},
        {"Sphere", M::kLeaf, {0, 3.0f, 0}, {3.0f, 3.0f, 3.0f}}}},
      {"Jelly Dome", 2, S::SAFE, E::kJellySplash, {3.0f, 2.2f, 3.0f},
       {{"Sphere", M::kJelly, {0, 1.1f, 0}, {3.0f, 2.2f, 3.0f}}},
       U::STATIC, T::NONE, 0, {0, 0, 0}, {}, kShallowSink},
      // Held up on the wind well over the hole's reach, and drifting aside when it
      // comes: it counts for the last gauge but can never be swallowed, so a stage
      // with many of them cannot be topped.
      {"Balloon", 2, S::SAFE, E::kPop, {2.2f, 2.6f, 2.2f},
       {{"Sphere", M::kJelly, {0, kBalloonLift + 1.5f, 0}, {2.2f, 2.6f, 2.2f}},
        {"Cube", M::kObject, {0, kBalloonLift - 0.1f, 0}, {0.8f, 0.6f, 0.8f}},
        {"Cylinder", M::kRubber, {0, kBalloonLift + 0.1f, 0}, {0.05f, 0.3f, 0.05f}}},
       U::STATIC, T::TRANSLATE, -14, {0, 0, 0}, {}, 0, kBalloonLift},
      {"Bomb Huge", 2, S::BOMB, E::kExplosion, {2.8f, 2.8f, 2.8f},
       {{"Sphere", M::kBomb, {0, 1.4f, 0}, {2.8f, 2.8f, 2.8f}},
        {"Cylinder", M::kFuse, {0, 3.0f, 0}, {0.3f, 0.3f, 0.3f}}}},
      {"Billboard", 2, S::NONE, E::kSparkle, {3.0f, 4.5f, 0.5f},
       {{"Cube", M::kPaint, {0, 3.3f, 0}, {3.0f, 1.6f, 0.2f}},
        {"Cylinder", M::kRubber, {0, 1.25f, 0}, {0.3f, 1.25f, 0.3f}}}},
  };
}
// clang-format on

// A breakable structure of cubes: the bottom row holds the bases, every block above
// hangs on the base it stands over (the nearest on the ground plane).
struct StructureDesc {
  const char* name;
  int level;
  float block;
  int columns;
  int rows;
};

TemplateNode Structure(const StructureDesc& s) {
  TemplateNode holder(s.name);
  eng::Json bases = eng::Json::array();
  const float left = -0.5f * s.block * static_cast<float>(s.columns - 1);
  for (int row = 0; row < s.rows; ++row)
    for (int col = 0; col < s.columns; ++col) {
      const bool base = row == 0;
      const std::string name = (base ? "Base " : "Block ") + std::to_string(col) +
                               (base ? "" : "-" + std::to_string(row));
      ObstacleDesc d{"",
                     s.level,
                     ObstacleScoreType::SAFE,
                     E::kRubble,
                     {s.block, s.block, s.block},
                     {{"Cube", M::kStructure, {0, s.block / 2, 0}, {s.block, s.block, s.block}}},
                     ObstacleUnitType::PARTITON};
      d.name = name.c_str();
      const Vec3 at{left + s.block * static_cast<float>(col), s.block * static_cast<float>(row), 0};
      holder.Child(ObstacleNode(d, at));
      if (base) bases.push_back(name);
    }
  holder.Add("ObstaclePartitionMatch", {{"baseObject", bases}});
  return holder;
}

}  // namespace

void PrefabSet::Build(AssetCatalog& c) {
  for (const auto& level : {LevelZero(), LevelOne(), LevelTwo()})
    for (const ObstacleDesc& d : level) c.AddTemplate(Path(d.name), ObstacleNode(d));
  c.AddTemplate(Path("Block Tower"), Structure({"Block Tower", 1, 1.0f, 2, 4}));
  c.AddTemplate(Path("Castle"), Structure({"Castle", 2, 1.6f, 3, 4}));
}
