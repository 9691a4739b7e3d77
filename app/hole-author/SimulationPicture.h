#pragma once

#include <filesystem>
#include <string>
#include <vector>

class Raster;
class StageSimulator;

// The simulated stage seen from above, for the designer: the course with its gates
// and end, the obstacles coloured by level, the too-big ones boxed in red, the
// clusters as boxes with their share, the hole's predicted radius along the course
// and the rank scale with the predicted rank. A long course is cut into rows.
class SimulationPicture {
 public:
  SimulationPicture(const StageSimulator& sim, std::string title);
  bool Save(const std::filesystem::path& file, std::string& error) const;

 private:
  struct Frame;
  struct Box {
    float x0, x1, z0, z1;
    int level;
    int kind;  // 0 not scored, 1 safe, 2 bomb
  };
  struct Line {
    float z;
    bool end;
    int level;
  };

  void DrawHeader(Raster& img) const;
  void DrawRows(Raster& img, const Frame& f, float radiusMax) const;
  void DrawObstacles(Raster& img, const Frame& f) const;
  void DrawCheckPoints(Raster& img, const Frame& f) const;
  void DrawRadius(Raster& img, const Frame& f, float radiusMax) const;
  void DrawRankScale(Raster& img, int top) const;
  static void DrawLegend(Raster& img, int top);

  const StageSimulator& sim_;
  std::string title_;
  std::vector<Box> obstacles_;
  std::vector<Line> checkPoints_;
  float groundHalfWidth_ = 0;
  float halfView_ = 1;  // half the width of what the map shows, in world units
  float zMin_ = 0;
  float zMax_ = 0;
};
