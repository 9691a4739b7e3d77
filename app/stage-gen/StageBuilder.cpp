/*
 * Turns a parsed course into one stage template, a tree of nodes that Build puts together from one
 * method per top-level branch. All z positions come from the running sum of section lengths in
 * SectionStart, and EndLineZ adds the run-up to it, so road, hills, obstacles, gates and end move
 * together when a section changes length. Obstacles pass through Spots and PlaceItem, which spread
 * an item into copies and reject those off the road. Components refer to other nodes by name paths
 * from the stage root, so renaming a node means changing the strings that point to it.
 */
#include "app/stage-gen/StageBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/stage-gen/EffectSet.h"
#include "app/stage-gen/EndSection.h"
#include "app/stage-gen/GateSet.h"
#include "app/stage-gen/MaterialSet.h"
#include "app/stage-gen/PrefabSet.h"

namespace {

using eng::Vec3;
using M = MaterialSet;

// How much wider the road is at each hole level than at the start, as the game
// manager's tuning widens it; items are checked against the road of their level.
constexpr float kWidening[] = {1.0f, 1.4f, 1.7f};
// The first section begins here, not at z 0, where the hole's parent stands.
constexpr float kCourseStart = 8;
constexpr float kEndRunUp = 6;
constexpr float kGroundBehind = 15;
constexpr float kEndFloorLength = 100;
constexpr float kEndFloorWidth = 2 * StageBuilder::kGroundWidth;
constexpr float kEdgeWidth = 80;
// The hole's outline in its own units: a circle of diameter 1, scaled to the hole's size.
constexpr int kHoleOutlinePoints = 32;
// In the same units as the outline: the square runs from -8 to 8, well outside the circle's radius
// of 0.5.
constexpr float kCutOutHalfExtent = 8;
constexpr float kHillSpacing = 28;

std::string Num(int i) {
  return std::to_string(i);
}

// Points run counter-clockwise from (radius, 0). The first is not repeated at the end; with 32
// points the step is 11.25 degrees and the last stands at 348.75.
eng::Json Circle(float radius, int points) {
  eng::Json out = eng::Json::array();
  for (int i = 0; i < points; ++i) {
    const float a =
        2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(points);
    out.push_back(eng::Json::array({radius * std::cos(a), radius * std::sin(a)}));
  }
  return out;
}

eng::Json Square(float half) {
  return eng::Json::array({eng::Json::array({-half, -half}), eng::Json::array({half, -half}),
                           eng::Json::array({half, half}), eng::Json::array({-half, half})});
}

// The trigger flag is written only when set, so a solid box carries no such field.
eng::Json Box(const Vec3& size, const Vec3& center, bool trigger) {
  eng::Json j = {{"center", TemplateNode::Vec(center)}, {"size", TemplateNode::Vec(size)}};
  if (trigger) j["isTrigger"] = true;
  return j;
}

// A small repeatable wobble so hills and confetti are not all in a line.
float Wobble(int i, float amount) {
  // Unsigned arithmetic wraps without undefined behaviour, and one byte of the product is scaled
  // to the range from -amount/2 to +amount/2. Index 0 gives the lowest value: Wobble(0, 6) is -3.
  // The result depends on the index alone, so the same course gives the same template on each run.
  const unsigned n = static_cast<unsigned>(i) * 2654435761u;
  return amount * (static_cast<float>((n >> 8) & 0xFF) / 255.0f - 0.5f);
}

}  // namespace

// The course is held by reference and must outlive the builder. The source text only labels error
// messages.
StageBuilder::StageBuilder(const CourseSpec& course, std::string source)
    : course_(course), source_(std::move(source)) {}

// Gives 5, 7 and 8.5 for levels 0, 1 and 2. The clamp keeps a level outside that range from
// indexing past the table.
float StageBuilder::HalfWidth(int level) {
  return 0.5f * kGroundWidth * kWidening[static_cast<size_t>(std::clamp(level, 0, 2))];
}

// Passing the number of sections is allowed and gives the end of the last one. With lengths 40 and
// 30, the starts are 8 and 48, the course ends at 78 and EndLineZ is 84.
float StageBuilder::SectionStart(size_t section) const {
  float z = kCourseStart;
  for (size_t i = 0; i < section; ++i) z += course_.sections[i].length;
  return z;
}

float StageBuilder::EndLineZ() const {
  return SectionStart(course_.sections.size()) + kEndRunUp;
}

TemplateNode StageBuilder::Build() const {
  TemplateNode root("Stage " + Num(course_.stage));
  root.Add("StageSimulator", Settings());
  root.Child(Ground());
  root.Child(Environment());
  root.Child(HoleParent());
  root.Child(Steering());
  root.Child(Obstacles());
  root.Child(Course());
  root.Child(CheckPoints());
  return root;
}

// Enums are stored as their integer values, so renumbering one changes what existing stage files
// mean.
eng::Json StageBuilder::Settings() const {
  return {{"difficulty", static_cast<int>(course_.difficulty)},
          {"theme", static_cast<int>(course_.theme)},
          {"endTheme", static_cast<int>(course_.endTheme)},
          {"level1Time", course_.level1Time},
          {"level2Time", course_.level2Time},
          {"level3Time", course_.level3Time}};
}

// The road runs from 15 behind the origin to 2 past the end line. With the end line at 84 it is
// 101 long, centred at z 35.5, with a z scale of 10.1.
TemplateNode StageBuilder::Ground() const {
  const float from = -kGroundBehind;
  const float to = EndLineZ() + 2;
  const float length = to - from;
  // The primitive plane is 10 by 10; its collider is a slab just under its surface.
  TemplateNode road("Ground");
  // The collider size is in the plane's own units and scales with the node. Its centre at -0.5
  // with height 1 puts its top exactly on the road surface.
  road.Layer(PrefabSet::kGroundLayer)
      .At({0, 0, from + length / 2})
      .Scale({kGroundWidth / 10, 1, length / 10})
      .Add("MeshRenderer", {{"material", M::kRoad}, {"mesh", "Plane"}})
      .Add("BoxCollider", Box({10, 1, 10}, {0, -0.5f, 0}, false));
  // The edge starts level with the road but runs 140 further, to lie beside and beyond the end
  // floor. It sits 0.05 lower so that the road is drawn over it where they overlap.
  const float edgeLength = length + kEndFloorLength + 40;
  TemplateNode edge =
      TemplateNode::Shape("Ground Out", "Plane", M::kGroundOut, {0, -0.05f, from + edgeLength / 2},
                          {kEdgeWidth / 10, 1, edgeLength / 10});
  TemplateNode ground("Ground");
  ground.Add("GroundControl", {{"groundObject", "Ground/Ground"}});
  ground.Child(std::move(road)).Child(std::move(edge));
  return ground;
}

TemplateNode StageBuilder::Environment() const {
  TemplateNode env("Enviroment");
  const float end = EndLineZ() + kEndFloorLength;
  // Serves as both the name suffix and the wobble seed. It advances per hill, not per pair, so the
  // two sides differ; the added offsets give each dimension its own wobble.
  int hill = 0;
  for (float z = -kGroundBehind; z < end; z += kHillSpacing)
    for (float side : {-1.0f, 1.0f}) {
      // Centres fall between 23 and 29 from the middle; the first hill is at 23 on the negative
      // side.
      const float x = side * (26 + Wobble(hill, 6));
      const Vec3 scale{14 + Wobble(hill + 7, 6), 7 + Wobble(hill + 3, 4), 20 + Wobble(hill + 5, 8)};
      env.Child(TemplateNode::Shape("Hill " + Num(hill), "Sphere", M::kEnvironment,
                                    {x, -1, z + Wobble(hill + 11, 8)}, scale));
      ++hill;
    }
  return env;
}

TemplateNode StageBuilder::HoleParent() const {
  const std::string hole = "Hole Parent/Hole/";
  TemplateNode shape("Hole Shape");
  shape.Add("PolygonCollider2D", {{"paths", {{{"points", Circle(0.5f, kHoleOutlinePoints)}}}}});
  TemplateNode groundShape("Ground Shape");
  groundShape.Add("PolygonCollider2D", {{"paths", {{{"points", Square(kCutOutHalfExtent)}}}}});
  TemplateNode cutOut("Cut Out");
  // The collider is written without a mesh; the Hole component receives this node as its
  // generatedMeshCollider. The ground layer makes it count as ground, like the road.
  cutOut.Layer(PrefabSet::kGroundLayer).Add("MeshCollider");
  TemplateNode modelParent("Model Parent");
  modelParent.Child(
      TemplateNode::Shape("Model", "Cylinder", M::kHole, {0, 0.01f, 0}, {1, 0.005f, 1}));
  // Wholly below the ground: an obstacle counts as falling in only once it has
  // dropped through the cut-out, so one that is still on the rim keeps being pulled.
  TemplateNode consumer("Consumer");
  // Spans y from -2.9 to -0.3, and is narrower than the hole's own width of 1.
  consumer.At({0, -1.6f, 0})
      .Add("BoxCollider", Box({0.8f, 2.6f, 0.8f}, {0, 0, 0}, true))
      .Add("HoleTrigger", {{"effectParent", hole + "Effects"}});
  TemplateNode subMagnet("Sub Magnet");
  // Switched on for the glide to the end point: it reaches behind the hole.
  subMagnet.Add("BoxCollider", Box({3, 1, 4}, {0, 0.5f, -2}, true))
      .Add("HoleSubMagnet", {{"hole", "Hole Parent/Hole"}, {"endCollider", hole + "Sub Magnet"}});
  TemplateNode fill("Fill");
  fill.Add("Image", {{"fillAmount", 0}});
  TemplateNode indicator("Indicator");
  indicator.At({0, 0.1f, 0}).Child(std::move(fill));

  // The trigger reaches from 3.25 below the ground to 0.25 above it, so it overlaps bodies still
  // standing on the road. The obstacle layer is passed as a bit mask, 1 << 8 or 256, unlike the
  // plain layer number that Layer takes.
  TemplateNode body("Hole");
  body.Add("BoxCollider",
           Box({1, PrefabSet::kHoleTriggerHeight, 1}, {0, PrefabSet::kHoleTriggerCentreY, 0}, true))
      .Add("Hole", {{"hole2DCollider", hole + "Hole Shape"},
                    {"ground2DCollider", hole + "Ground Shape"},
                    {"generatedMeshCollider", hole + "Cut Out"},
                    {"groundGenerate", "Ground"},
                    {"triggerCollider", "Hole Parent/Hole"},
                    {"moveParent", "Hole Parent"},
                    {"obstacleLayer", 1 << PrefabSet::kObstacleLayer},
                    {"obstacleRoot", "Obstacles"},
                    {"modelParent", hole + "Model Parent"},
                    {"veerTouch", "Steering"},
                    {"holeTrigger", hole + "Consumer"},
                    {"modelRenderer", hole + "Model Parent/Model"},
                    {"scaleUIParent", hole + "Indicator"},
                    {"scaleUIFill", hole + "Indicator/Fill"}});
  // These names complete the paths given to the components above.
  body.Child(std::move(shape))
      .Child(std::move(groundShape))
      .Child(std::move(cutOut))
      .Child(std::move(modelParent))
      .Child(std::move(consumer))
      .Child(TemplateNode("Effects"))
      .Child(std::move(subMagnet))
      .Child(std::move(indicator));
  TemplateNode parent("Hole Parent");
  parent.Child(std::move(body));
  return parent;
}

TemplateNode StageBuilder::Steering() const {
  TemplateNode n("Steering");
  n.Add("VeerManualTranslate", {{"Target", "Hole Parent"}})
      .Add("HoleDragInput", {{"veerTouch", "Steering"}});
  return n;
}

// Finds the row centres first, along the trail or from the x list, then spreads each row into
// columns. Trail points are (x, z), and a trail of fewer than two points yields no copies.
std::vector<eng::Vec2> StageBuilder::Spots(const CourseSpec::Item& item) {
  std::vector<eng::Vec2> rows;  // the centre of each row, relative to the item
  if (!item.trail.empty()) {
    size_t segment = 1;
    float segmentStart = 0;  // distance along the trail where `segment` begins
    // Walks the trail by distance, not by corner. For (0,0), (0,3), (4,3) with a spacing of 2, the
    // rows are (0,0), (0,2), (1,3) and (3,3); distance 8 lies past the length of 7 and ends the
    // loop. The spacing must be positive, since the loop stops only once the distance has passed
    // the end.
    for (float d = 0;; d += item.every) {
      while (segment < item.trail.size() &&
             d > segmentStart + glm::length(item.trail[segment] - item.trail[segment - 1]) +
                     1e-4f) {
        segmentStart += glm::length(item.trail[segment] - item.trail[segment - 1]);
        ++segment;
      }
      if (segment == item.trail.size()) break;
      const eng::Vec2 a = item.trail[segment - 1], b = item.trail[segment];
      // The small tolerance above keeps a row that rounding puts just past a corner or the trail's
      // end; the cap at 1 then holds it on that corner.
      rows.push_back(a + (b - a) * std::min(1.0f, (d - segmentStart) / glm::length(b - a)));
    }
  } else {
    for (float x : item.xs)
      for (int row = 0; row < item.rows; ++row)
        rows.push_back({x, item.step.y * static_cast<float>(row)});
  }
  std::vector<eng::Vec2> out;
  // Centres the columns on the row: three columns 2 apart stand at -2, 0 and 2, and a single
  // column stays on the centre.
  const float left = -0.5f * item.step.x * static_cast<float>(item.columns - 1);
  for (const eng::Vec2& r : rows)
    for (int col = 0; col < item.columns; ++col)
      out.push_back({r.x + left + item.step.x * static_cast<float>(col), r.y});
  return out;
}

// Collects the overrides once, since all copies of an item share them, then appends one Placed per
// spot. If nothing differs from the prefab, the object stays empty and Obstacles adds no
// component.
void StageBuilder::PlaceItem(const CourseSpec::Item& item, int level, float sectionZ,
                             const std::string& where, std::vector<Placed>& out) const {
  const float halfWidth = HalfWidth(level);
  eng::Json obstacle = eng::Json::object();
  if (!item.path.empty()) {
    eng::Json path = eng::Json::array();
    // Each waypoint packs x, z, duration and delay into one vector, in that order.
    for (const eng::Vec4& w : item.path)
      path.push_back(
          {{"Pos", TemplateNode::Vec(Vec3(w.x, 0, w.y))}, {"Duration", w.z}, {"Delay", w.w}});
    obstacle["unitType"] = static_cast<int>(ObstacleUnitType::MOVEMENT);
    obstacle["movementPath"] = path;
  }
  if (item.slide) obstacle["triggerEndOffset"] = TemplateNode::Vec(Vec3(*item.slide, 0, 0));
  if (item.drop > 0) obstacle["isFalling"] = true;
  // The centre of each copy must stay 0.4 inside the road edge: up to 4.6 from the middle at level
  // 0, 6.6 at level 1 and 8.1 at level 2. The first one outside aborts the whole stage.
  for (const eng::Vec2& spot : Spots(item)) {
    if (std::abs(spot.x) > halfWidth - 0.4f)
      throw CourseError(source_ + ": " + where + ": x " + std::to_string(spot.x) +
                        " is off the level-" + Num(level) + " road (half width " +
                        std::to_string(halfWidth) + ")");
    // Placed lists z before x, and the drop height becomes y.
    out.push_back({sectionZ + item.z + spot.y, spot.x, item.drop, item.yaw, item.prefab, obstacle});
  }
}

TemplateNode StageBuilder::Obstacles() const {
  std::vector<Placed> placed;
  for (size_t s = 0; s < course_.sections.size(); ++s) {
    const CourseSpec::Section& section = course_.sections[s];
    // An item without a prefab places nothing here; it may still be a divider, which Course
    // handles. The label gives its position in the file, such as sections[1].items[3].
    for (size_t i = 0; i < section.items.size(); ++i)
      if (!section.items[i].prefab.empty())
        PlaceItem(
            section.items[i], section.level, SectionStart(s),
            "sections[" + Num(static_cast<int>(s)) + "].items[" + Num(static_cast<int>(i)) + "]",
            placed);
  }
  // Course order, as the registry's own sorting leaves it: nearest first.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.z < b.z; });
  TemplateNode container("Obstacles");
  container.Add("ObstacleControl");
  // Numbering follows the sort and is shared by all prefabs, so inserting an obstacle renames
  // those behind it. Items at equal z keep their file order, which keeps the names repeatable.
  int index = 0;
  for (const Placed& p : placed) {
    TemplateNode n =
        TemplateNode::Instance(p.prefab + " " + Num(index++), PrefabSet::Path(p.prefab));
    n.At({p.x, p.y, p.z});
    // Left out when zero, so the prefab's own rotation stays in force.
    if (p.yaw != 0) n.Rotate({0, p.yaw, 0});
    if (!p.obstacle.empty()) n.Add("Obstacle", p.obstacle);
    container.Child(std::move(n));
  }
  return container;
}

TemplateNode StageBuilder::Course() const {
  TemplateNode course("Course");
  int index = 0;
  for (size_t s = 0; s < course_.sections.size(); ++s)
    for (const CourseSpec::Item& item : course_.sections[s].items) {
      // The divider value is a length, and the item's z is its near end. With a section start of
      // 48, z 10 and length 6, it is centred at 61 and covers 58 to 64.
      if (item.divider <= 0) continue;
      const std::string name = "Divider " + Num(index++);
      TemplateNode d(name);
      d.At({0, 0.6f, SectionStart(s) + item.z + item.divider / 2})
          .Scale({2, 1.2f, item.divider})
          .Add("MeshRenderer", {{"material", M::kStructure}, {"mesh", "Cube"}})
          .Add("BoxCollider")
          .Add("SplitArea", {{"rend", "Course/" + name}});
      course.Child(std::move(d));
    }
  return course;
}

TemplateNode StageBuilder::CheckPoints() const {
  TemplateNode checks("Check Point");
  int gate = 0;
  // Compares each section with the one before, so the first never gets a gate, nor does a level
  // that stays or falls. Levels 0, 0, 1, 2 give gate 1 at the third section and gate 2 at the
  // fourth.
  for (size_t s = 1; s < course_.sections.size(); ++s) {
    const int next = course_.sections[s].level;
    if (next > course_.sections[s - 1].level) checks.Child(Gate(++gate, SectionStart(s), next));
  }
  checks.Child(End());
  return checks;
}

TemplateNode StageBuilder::Gate(int index, float z, int passLevel) const {
  // Spans the widest road whatever level the gate leads to.
  return GateSet::Gate(index, z, passLevel, HalfWidth(2));
}

TemplateNode StageBuilder::End() const {
  return EndSection::Build(EndLineZ(), kEndFloorWidth, kEndFloorLength);
}
