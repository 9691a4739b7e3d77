#pragma once

#include <string>
#include <vector>

#include "app/stage-gen/CourseSpec.h"
#include "app/stage-gen/TemplateNode.h"

// Lays a course out as a stage template with the hierarchy the game reads:
//   Stage N            StageSimulator (settings and theme)
//     Ground           GroundControl; "Ground" (the road, the real ground collider)
//                      and "Ground Out" (the edge around it)
//     Enviroment       hills along both sides
//     Hole Parent      moved forward and sideways; holds "Hole" and its parts
//     Steering         VeerManualTranslate and HoleDragInput
//     Obstacles        ObstacleControl; every obstacle in course order
//     Course           split-area dividers
//     Check Point      one gate per level step, then "End" with 13 end points,
//                      their effects, the three end decorations and "Model/Floor"
class StageBuilder {
 public:
  // The road is this wide before the hole levels up; each level widens it by half.
  static constexpr float kGroundWidth = 10;

  explicit StageBuilder(const CourseSpec& course, std::string source);

  // Throws CourseError when an item does not fit on the course.
  TemplateNode Build() const;

 private:
  struct Placed {
    float z;
    float x;
    float y;
    float yaw;
    std::string prefab;
    // Fields of the instance's Obstacle that differ from its template.
    eng::Json obstacle;
  };

  float SectionStart(size_t section) const;
  float EndLineZ() const;
  static float HalfWidth(int level);

  eng::Json Settings() const;
  TemplateNode Ground() const;
  TemplateNode Environment() const;
  TemplateNode HoleParent() const;
  TemplateNode Steering() const;
  TemplateNode Obstacles() const;
  TemplateNode Course() const;
  TemplateNode CheckPoints() const;
  TemplateNode Gate(int index, float z, int passLevel) const;
  TemplateNode End() const;

  // Where an item's copies stand: (x, z) relative to the item's z.
  static std::vector<eng::Vec2> Spots(const CourseSpec::Item& item);
  void PlaceItem(const CourseSpec::Item& item, int level, float sectionZ, const std::string& where,
                 std::vector<Placed>& out) const;

  const CourseSpec& course_;
  std::string source_;
};
