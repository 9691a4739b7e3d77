#pragma once

#include <filesystem>
#include <string>

class ObstacleControl;
class StageSimulator;

// The designer's forecast for one stage: walks a hole that swallows every safe
// obstacle it fits through the stage, with the growth tuning the game manager wrote
// to the settings file, and leaves what it met, what was too big, the clusters of
// swallowable obstacles and the predicted rank in the stage's StageSimulator.
class StageForecast {
 public:
  explicit StageForecast(StageSimulator& stage) : stage_(stage) {}

  // Puts the stage's obstacles in course order and applies their automatic gravity
  // and scale first, as the game would see them. Returns empty on success; otherwise
  // the reason (no or a malformed settings file, no obstacle registry, an empty
  // walk), with every result left empty.
  std::string Run(const std::filesystem::path& settingFile);

  // The rank scale with the predicted rank in brackets: "NOOB [P] ROHACKER".
  static std::string RankText(int score);

 private:
  // Reads the five tuning lines; empty on success, else what is wrong and where.
  std::string ReadSetting(const std::filesystem::path& file);
  void CountGauges(ObstacleControl& registry);
  void Walk(ObstacleControl& registry);
  void Cluster();
  void ClearResults();
  float CalcHoleSize(int holeLevel, int holeSubLevel) const;
  float GetHoleSpeed(int holeLevel) const;

  StageSimulator& stage_;
};
