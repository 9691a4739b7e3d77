#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/Definition.h"

// A malformed course file: the message names the file, the place and what was expected.
class CourseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A stage as its designer writes it: the settings, then the course as sections of
// one hole level each. Positions inside a section are relative to its start; a
// gate that asks for the next section's level stands between two sections.
//
//   { "stage": 1, "difficulty": "EASY", "theme": "T1", "endTheme": "ANIMAL",
//     "levelTimes": [12, 16, 12],
//     "sections": [
//       { "level": 0, "length": 120, "items": [
//           { "prefab": "Cone", "z": 10, "x": 0, "grid": [3, 2], "step": [1.2, 1.4] },
//           { "prefab": "Bomb", "z": 30, "x": [-2.5, 2.5] },
//           { "prefab": "Duckling", "z": 40, "x": -3, "path": [[0, 0, 0.1, 0], [3, 0, 1.5, 0.4]] },
//           { "prefab": "Cart", "z": 55, "x": -4, "slide": 3 },
//           { "prefab": "Crate", "z": 60, "trail": [[0, 0], [-3, 12], [2, 24]], "every": 1.4 },
//           { "divider": 30, "z": 70 } ] },
//       { "level": 1, "length": 150, "items": [ ... ] } ] }
struct CourseSpec {
  struct Item {
    std::string prefab;  // empty for a divider
    float z = 0;
    std::vector<float> xs{0};
    int columns = 1;
    int rows = 1;
    eng::Vec2 step{1.2f, 1.2f};
    float yaw = 0;
    // A walker's waypoints: x, z offsets, seconds to get there, pause before.
    std::vector<eng::Vec4> path;
    std::optional<float> slide;
    // Height above the road the copies start at: they hang there until their level
    // wakes them, then drop onto the road.
    float drop = 0;
    float divider = 0;
    // A line of copies along these (x, z) points, one every `every` along the line;
    // each copy is a row of `columns` side by side.
    std::vector<eng::Vec2> trail;
    float every = 1.4f;
  };
  struct Section {
    int level = 0;
    float length = 0;
    std::vector<Item> items;
  };

  int stage = 0;
  StageDifficulty difficulty = StageDifficulty::EASY;
  StageTheme theme = StageTheme::T1;
  EndTheme endTheme = EndTheme::ANIMAL;
  float level1Time = 10;
  float level2Time = 15;
  float level3Time = 10;
  std::vector<Section> sections;

  // Throws CourseError.
  static CourseSpec Load(const std::filesystem::path& file);
  static CourseSpec Parse(const std::string& text, const std::string& source);
};
